#include "script/steps/GameScriptSteps.h"
#include "script/steps/StepTable.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "app/startup/LoadInitialResources.h"
#include "audio/AudioManager.h"
#include "foundation/Clock.h"
#include "foundation/DeviceInfo.h"
#include "foundation/HeapSettings.h"
#include "foundation/RunLoop.h"
#include "isoEngine/World.h"
#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptPlayer.h"
#include "script/ServerCallSteps.h"
#include "script/StepWords.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "ui/Button.h"
#include "window/Application.h"
#include "window/WindowHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tessaly {

Status GameScriptSteps::writeScreenshot(WindowHost& host, const std::filesystem::path& path)
{
    PixelFrame garden;
    const PixelFrame* frame = nullptr;
    // A picture shows this instant: the garden is drawn for it.
    if (const PixelImage* image = GameViewController::sharedInstance()->drawGardenFrame()) {
        garden.pixels = image->rgba.data();
        garden.width = image->width;
        garden.height = image->height;
        garden.stride = image->width * 4;
        frame = &garden;
    }
    host.composeFrame(frame);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    return host.writeShownPng(path);
}

namespace {

constexpr const char* kPopupButtonNames[] = { "main", "close", "left", "right", "tell", "preview" };

bool isPopupButtonName(const std::string& name)
{
    return std::find(std::begin(kPopupButtonNames), std::end(kPopupButtonNames), name) != std::end(kPopupButtonNames);
}

// A generic popup's button by its short name.
Button* popupButtonNamed(GenericPopUp& popup, const std::string& name)
{
    const std::shared_ptr<Button> buttons[] = { popup.button1, popup.closeButton, popup.leftButton, popup.rightButton,
        popup.viralTellFriendsButton, popup.viralPreviewButton };
    for (std::size_t i = 0; i < std::size(kPopupButtonNames); ++i)
        if (name == kPopupButtonNames[i])
            return buttons[i].get();
    return nullptr;
}

} // namespace

void GameScriptSteps::attach(ScriptPlayer& player, Parts parts)
{
    ScriptContext& context = player.context();
    WindowHost* host = parts.host;
    if (host) {
        context.setWindowProvider([host] { return &host->window(); });
        context.setScreenshotWriter([host](const std::filesystem::path& path) { return writeScreenshot(*host, path); });
    }
    context.setEnvironment(parts.environmentName, parts.environmentUrl);
    auto noWords
        = [](const ScriptCommand& c) { return c.args.empty() ? Status() : Status::failure("takes nothing more"); };
    auto started = std::make_shared<bool>(false);
    player.registry().add(
        "start", { "start", noWords, [start = parts.start, started](ScriptContext&, const ScriptCommand&) {
                      if (*started)
                          return Status::failure("the game has already started");
                      if (!start)
                          return Status::failure("nothing to start");
                      *started = true;
                      return start();
                  } });

    // The application's life cycle, as the device drives it: the home button, coming back, and
    // the system running low on memory.
    auto lifeCycle = [](void (Application::*change)()) {
        return [change](ScriptContext& context, const ScriptCommand&) {
            (Application::shared().*change)();
            context.pump();
            return Status();
        };
    };
    player.registry().add("background", { "background", noWords, lifeCycle(&Application::enterBackground) });
    player.registry().add("foreground", { "foreground", noWords, lifeCycle(&Application::enterForeground) });
    player.registry().add(
        "memory-warning", { "memory-warning", noWords, lifeCycle(&Application::receiveMemoryWarning) });

    // Clicks that come from outside the script (the desktop's mouse, another program's input on
    // the window's display) reach the game at real times of their own: the clock stands still
    // while they are awaited, so each lands at the same moment of the game in every run, and
    // the replies their work asks for are let in meanwhile. Real time only guards a hang.
    player.registry().add("click-wait",
        { "click-wait CLICKS",
            [](const ScriptCommand& c) {
                return c.args.size() == 1 && StepWords::wholeNumber(c.args[0]).value_or(0) > 0
                    ? Status()
                    : Status::failure("waits for a number of clicks the window took, 1 or more");
            },
            [host](ScriptContext& context, const ScriptCommand& c) {
                if (!host)
                    return Status::failure("there is no window to click");
                const auto wanted = static_cast<std::uint64_t>(*StepWords::wholeNumber(c.args[0]));
                const auto start = std::chrono::steady_clock::now();
                while (true) {
                    // The window's input is taken here as well as in a shown frame: a click comes in
                    // at once, and in a window without frames too.
                    const bool open = host->pumpEvents();
                    context.pump();
                    if (host->clicksTaken() >= wanted)
                        return Status();
                    if (!open || context.isStopped())
                        return Status::failure("the window closed before its click " + c.args[0]);
                    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                        > context.realTimeoutSeconds)
                        return Status::failure("the window took " + std::to_string(host->clicksTaken())
                            + " clicks, not " + c.args[0] + ", within "
                            + std::to_string(std::lround(context.realTimeoutSeconds)) + " s of real time");
                    context.loop().runOnce(0.005);
                }
            } });

    // The generic popup on screen, answered by its button: "popup-button main" (or close, left,
    // right, tell, preview). A hidden button cannot be pressed, as by hand.
    player.registry().add("popup-button",
        { "popup-button main|close|left|right|tell|preview",
            [](const ScriptCommand& c) {
                return c.args.size() == 1 && isPopupButtonName(c.args[0]) ? Status()
                                                                          : Status::failure("names no button");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                auto popup = std::dynamic_pointer_cast<GenericPopUp>(
                    ViewManager::sharedInstance()->getPopupIfOpen(GenericPopUp::kClassName));
                if (!popup)
                    return Status::failure("no generic popup is open");
                Button* button = popupButtonNamed(*popup, c.args[0]);
                if (!button || button->isHidden())
                    return Status::failure("the popup does not show that button");
                return context.tapView(button, "the popup's " + c.args[0] + " button");
            } });

    // The process's memory where the script stands, one JSON line: its private anonymous and
    // resident memory, the heap's blocks in use and free, and the garden's buildings. Not a member
    // of "state": it differs from run to run.
    player.registry().add("memory",
        { "memory", noWords, [](ScriptContext& context, const ScriptCommand& c) {
             context.pump();
             constexpr double kMiB = 1024.0 * 1024.0;
             const HeapSettings::Use heap = HeapSettings::use();
             World* world = GardenWorld::shared();
             const Value memory = Value::dictionary({ { "anonymousMiB", double(DeviceInfo::anonymousMemory()) / kMiB },
                 { "residentMiB", double(DeviceInfo::residentMemory()) / kMiB },
                 { "heapInUseMiB", double(heap.inUse) / kMiB }, { "heapFreeMiB", double(heap.free) / kMiB },
                 { "buildings", Value::integer(world ? std::int64_t(world->buildingControllers().size()) : 0) } });
             context.out() << ScriptJson::line(Value::dictionary({ { "line", c.line }, { "memory", memory } }))
                           << std::endl;
             return Status();
         } });

    // The start-up's asset phase waits for the garden's world, which the graphics driver makes on
    // a thread of its own: the clock holds for it as for a reply, or the ticks that phase lets pass
    // would depend on how fast the machine is.
    context.addWorkProbe([] { return !GameViewController::sharedInstance()->isGLViewReady(); });
    // So does a start-up step or a stream's pump that waits on the loop's next pass: the next job
    // starts at the moment the last one ended, whichever pass of the script read its reply.
    context.addWorkProbe(
        [] { return LoadInitialResources::anyStepPosted() || ResourceStreamManager::anyPumpPosted(); });
    context.setStateProvider("ready", [] { return Value(GameViewController::sharedInstance()->isSystemReady()); });
    context.setStateProvider("progress", [] { return Value(GameViewController::sharedInstance()->progress()); });
    // The popups open by class name, and those waiting in the queue (entry 0 is on screen).
    context.setStateProvider("popups", [] {
        Value names = Value::array();
        for (const auto& name : ViewManager::sharedInstance()->openPopupNames())
            names.append(name);
        return names;
    });
    context.setStateProvider("queuedPopups", [] {
        Value names = Value::array();
        for (const auto& name : ViewManager::sharedInstance()->queuedPopups())
            names.append(name);
        return names;
    });
    context.setStateProvider("framesDrawn",
        [] { return Value(static_cast<std::int64_t>(GameViewController::sharedInstance()->framesDrawn())); });
    context.setStateProvider(
        "gardenSettled", [] { return Value(GameViewController::sharedInstance()->isGardenSettled()); });
    // The music and the effects: the track and whether it is heard, the switches, the effects
    // playing and the sounds found missing.
    context.setStateProvider("audio", [] {
        World* world = GardenWorld::shared();
        AudioManager* audio = world ? world->audioManager() : nullptr;
        if (!audio)
            return Value();
        Value music = Value::dictionary({ { "muted", audio->isMusicMuted() } });
        const AudioPlayer* player = audio->musicPlayer();
        music.set("track", player ? Value(player->url().stem().string()) : Value());
        music.set("playing", player && player->isPlaying() && player->volume() > 0);
        Value missing = Value::array();
        for (const std::string& file : audio->missingSounds())
            missing.append(file);
        return Value::dictionary({ { "music", music }, { "soundMuted", audio->isSoundMuted() },
            { "effectsPlaying", static_cast<std::int64_t>(audio->soundPlayerCount()) }, { "missing", missing } });
    });
    // Each subsystem's own steps and members of "state".
    for (const StepTableEntry& entry : gameStepTable())
        entry.attach(player);
    ServerCallSteps::registerSteps(player.registry());
}

std::string GameScriptSteps::usage()
{
    ScriptContext context;
    ScriptPlayer player(context);
    attach(player, {});
    return player.registry().usage();
}

void GameScriptSteps::installManualClock()
{
    auto clock = std::make_shared<ManualClock>(SystemClock::shared()->now());
    RunLoop::setMain(std::make_shared<RunLoop>(clock));
}

int GameScriptSteps::runFile(const std::filesystem::path& script, Parts parts, std::function<bool()> frameHook)
{
    ScriptContext context;
    ScriptPlayer player(context);
    attach(player, std::move(parts));
    context.setFrameHook(std::move(frameHook));
    auto commands = player.loadFile(script);
    if (!commands) {
        std::fprintf(stderr, "tessaly: %s: %s\n", script.string().c_str(), commands.error().c_str());
        return 1;
    }
    ScriptOutcome outcome = player.run(*commands);
    if (!outcome.ok()) {
        std::fprintf(stderr, "tessaly: %s: %s\n", script.string().c_str(), outcome.message.c_str());
        return outcome.status;
    }
    return 0;
}

} // namespace tessaly
