/*
 * Shows a scene tree as text, as a log of animation steps, or as a PNG. printTree flattens the
 * tree with walk and writes one describe line for each clip. printTicks starts the touchable clips
 * and advances them by hand, so it works on the live clips, not on copies. drawTree lends the root
 * to a temporary view for one snapshot and takes it back.
 */
#include "SceneDump.h"

#include "hog/scene/MovieClip.h"
#include "ui/Compositor.h"
#include "ui/Image.h"

#include <fmt/format.h>

#include <fstream>
#include <vector>

namespace tessaly::scenedump {

namespace {

// The result starts with a space, or is empty without a track, so describe can append it with no
// separator of its own.
std::string trackText(const char* kind, const std::shared_ptr<AnimationTrack>& track)
{
    if (!track)
        return {};
    std::string text
        = fmt::format(" {}(length={} interval={} start={}", kind, track->length, track->interval, track->startTime);
    if (track->definiteInterval) {
        std::string list;
        // The entries "a", "b" and "c" become "a|b|c".
        for (const auto& entry : *track->definiteInterval)
            list += (list.empty() ? "" : "|") + entry;
        text += " definite=" + list;
    }
    if (track->sampleArray)
        text += fmt::format(" samples={}", track->sampleArray->size());
    if (track->isPositionEnabled)
        text += " pos";
    if (track->isRotationEnabled)
        text += " rot";
    return text + ")";
}

// Tree order: each clip followed by its children.
void walk(const std::shared_ptr<MovieClip>& clip, std::vector<std::shared_ptr<MovieClip>>& out)
{
    std::vector<std::shared_ptr<MovieClip>> stack { clip };
    while (!stack.empty()) {
        // A copy of the pointer, because pop_back destroys the one on the stack while the clip is
        // still needed.
        auto at = stack.back();
        stack.pop_back();
        out.push_back(at);
        const auto& children = at->children();
        // Pushed in reverse so that the first child is popped first. For a root with children A
        // and B, B goes in below A, and A's own children land above B: the order is root, A, A's
        // children, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// Compares by identity, not by name, so clips that share a name keep their own index. The -1 for a
// clip that is not touchable is printed as "-".
int touchableIndexOf(const SceneTree& tree, const MovieClip* clip)
{
    for (std::size_t i = 0; i < tree.touchable.size(); ++i) {
        if (tree.touchable[i].get() == clip)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// The clip must carry its movie clip data, which is dereferenced straight away.
std::string SceneDump::describe(MovieClip& clip, int touchableIndex)
{
    const MovieClipData& data = *clip._movieClipData();
    const Rect frame = clip.frame();
    // Names the file of the current frame even when the clip holds no image for it, and says so,
    // which tells a picture that failed to load from a clip that has none.
    const std::string picture
        = data.imageUrl.empty() ? "-" : data.frameFileName(data.currentFrameId) + (clip.image() ? "" : " (no image)");
    // The widths 40 and 12 are minimums: a longer name is not cut but pushes the rest of its line
    // to the right.
    return fmt::format("{} {:<40} object={:<12} frame=({:g},{:g},{:g},{:g}) global=({:g},{:g}) touch={} picture={}{}{}",
        clip.level, clip._name().value_or("(unnamed)"), clip.getObjectName().empty() ? "-" : clip.getObjectName(),
        frame.origin.x, frame.origin.y, frame.size.width, frame.size.height, data.globalPosition.x,
        data.globalPosition.y, touchableIndex < 0 ? std::string("-") : std::to_string(touchableIndex), picture,
        trackText("sequence", data.frameSequenceTrack), trackText("transform", data.transformationTrack));
}

void SceneDump::printTree(const SceneTree& tree, std::ostream& out)
{
    if (!tree.root) {
        out << "(no top-level node)\n";
        return;
    }
    std::vector<std::shared_ptr<MovieClip>> clips;
    walk(tree.root, clips);
    for (const auto& clip : clips)
        out << describe(*clip, touchableIndexOf(tree, clip.get())) << "\n";
}

void SceneDump::printTicks(const SceneTree& tree, int ticks, std::ostream& out)
{
    // Only clips that report an animation after play() are kept, so the steps and the final stop()
    // leave the others alone.
    std::vector<std::shared_ptr<MovieClip>> playing;
    for (const auto& clip : tree.touchable) {
        clip->play();
        if (clip->isAnimating())
            playing.push_back(clip);
    }
    for (int tick = 1; tick <= ticks; ++tick) {
        // Each playing clip takes one step before the next tick begins, so the lines are grouped
        // by tick, not by clip.
        for (const auto& clip : playing) {
            // The clip's own timer would do this; stepping by hand keeps the dump instant.
            clip->updateAniamtion();
            out << fmt::format("tick {} {:<40} time={} frame={} sample={}\n", tick, clip->_name().value_or(""),
                clip->currentTranslationTime(), clip->currentImageFrame(), clip->currentSampleCount());
        }
    }
    for (const auto& clip : playing)
        clip->stop();
}

// The root must be free to join another view: it is added to a temporary screen here and ends up
// with no parent.
Status SceneDump::drawTree(const SceneTree& tree, const std::filesystem::path& png)
{
    if (!tree.root)
        return Status::failure("the scene has no top-level node to draw");
    // The scene view's place on the iPad: the whole 1024 x 768 screen from x 0.
    auto screen = std::make_shared<View>(Rect { 0, 0, kPadWidth, kPadHeight });
    screen->setBackgroundColor(Color::black());
    screen->addSubview(tree.root);
    auto picture = Compositor::snapshot(*screen, 1);
    // Detached before the first check that can return, so the tree is released whether or not the
    // snapshot worked.
    tree.root->removeFromSuperview();
    if (!picture)
        return Status::failure("the scene could not be drawn");
    auto bytes = picture->pngData();
    if (!bytes)
        return Status::failure(bytes.error());
    // A failed open is not tested here: it leaves the stream in a failed state, the write then
    // does nothing, and the test at the end reports it.
    std::ofstream file(png, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return file ? Status() : Status::failure("cannot write " + png.string());
}

} // namespace tessaly::scenedump
