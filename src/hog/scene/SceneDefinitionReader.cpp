#include "hog/scene/SceneDefinitionReader.h"

#include "foundation/CheckedNumber.h"
#include "foundation/XmlDocument.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneNumbers.h"
#include "hog/scene/ScenePictureSource.h"
#include "server/Logger/TraceLog.h"

#include <optional>

namespace tessaly {

namespace {

constexpr std::string_view kNode = "Node";
constexpr std::string_view kImageFrames = "ImageFrames";
constexpr std::string_view kAnimation = "animation";
constexpr std::string_view kTrack = "track";
constexpr std::string_view kSample = "sample";
constexpr std::string_view kFrameSequence = "frame_sequence";
constexpr std::string_view kFrameTransformation = "frame_transformation";
constexpr std::string_view kTopNodes = "Scene/Node";
constexpr std::string_view kLevelOneNodes = "Scene/Node/Node";

std::string text(const XmlElement& element, std::string_view name)
{
    return element.attribute(name).value_or(std::string());
}

XmlElement firstChild(const XmlElement& element, std::string_view name)
{
    for (const XmlElement& child : element.children()) {
        if (child.isElement() && child.localName() == name)
            return child;
    }
    return {};
}

std::vector<std::string> splitBars(const std::string& list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = list.find('|', start);
        parts.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

// A track's time in milliseconds through the checked conversion: a whole figure within an hour
// of 0, or 0 with a trace line (an interval of 0 leaves the clip unplayed, with its own line).
int trackTime(const XmlElement& element, std::string_view name, std::int64_t lowest)
{
    const std::string sent = text(element, name);
    if (sent.empty())
        return 0;
    const auto read = checkedIntegerText(sent, { lowest, AnimationTrack::kLongestTime });
    if (!read) {
        TRACE_LINE(kTraceErr, "a track's \"{}\": {}; read as 0", name, read.error());
        return 0;
    }
    return static_cast<int>(*read);
}

std::shared_ptr<AnimationTrack> readTrack(const XmlElement& element, std::string_view type)
{
    auto track = std::make_shared<AnimationTrack>();
    track->length = trackTime(element, "length", 0);
    track->startTime = trackTime(element, "startTime", -AnimationTrack::kLongestTime);
    track->loop = SceneNumbers::flag(text(element, "loop"));
    track->isPositionEnabled = SceneNumbers::flag(text(element, "posEnabled"));
    track->isRotationEnabled = SceneNumbers::flag(text(element, "rotationEnabled"));
    track->interval = trackTime(element, "interval", 0);
    if (const auto list = element.attribute("definite_interval"); list && !list->empty())
        track->definiteInterval = splitBars(*list);
    if (type != kFrameSequence) {
        for (const XmlElement& sample : element.elementsForName(kSample)) {
            track->addSampleWithPos(SceneNumbers::pair(text(sample, "pos")),
                static_cast<float>(SceneNumbers::decimal(text(sample, "rotation"))),
                SceneNumbers::integer(text(sample, "frame")));
        }
    }
    return track;
}

} // namespace

SceneDefinitionReader::SceneDefinitionReader(std::string sceneName, std::shared_ptr<ScenePictureSource> pictures)
    : SceneDefinitionReader(std::move(sceneName), std::move(pictures), Budget())
{
}

SceneDefinitionReader::SceneDefinitionReader(
    std::string sceneName, std::shared_ptr<ScenePictureSource> pictures, Budget budget)
    : m_sceneName(std::move(sceneName))
    , m_pictures(std::move(pictures))
    , m_budget(budget)
    , m_bank(std::make_shared<ScenePictureBank>(m_sceneName, m_pictures, m_budget.maxDecodedBytes))
{
}

Result<SceneTree> SceneDefinitionReader::readScene()
{
    auto bytes = m_pictures ? m_pictures->sceneFile(m_sceneName, kDefinitionFile) : nullptr;
    if (!bytes || bytes->empty())
        return Result<SceneTree>::failure(kMissingDefinition);
    return read(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

Result<SceneTree> SceneDefinitionReader::read(std::string_view definition)
{
    TRACE_SCOPE(kTraceInfo, "scene={}, {} bytes", m_sceneName, definition.size());
    m_tree = {};
    m_clips = 0;
    m_overClipBudget = false;
    m_bank = std::make_shared<ScenePictureBank>(m_sceneName, m_pictures, m_budget.maxDecodedBytes);
    auto document = XmlDocument::fromBytes(definition, kDefinitionFile);
    if (!document) {
        TRACE(kTraceErr, "{}: {}", kBadDefinition, document.error());
        return Result<SceneTree>::failure(kBadDefinition);
    }
    auto top = document->select(kTopNodes);
    if (!top || top->empty()) {
        TRACE(kTraceErr, "scene {} has no top-level node", m_sceneName);
        return m_tree;
    }
    m_tree.root = parseNodeXML(top->front());
    m_tree.root->level = 0;
    auto levelOne = document->select(kLevelOneNodes);
    if (levelOne) {
        for (const XmlElement& node : *levelOne) {
            if (clipBudgetSpent()) {
                m_overClipBudget = true;
                break;
            }
            auto clip = parseNodeXMLWithRecusion(node, 1);
            clip->level = 1;
            m_tree.root->addChild(clip);
        }
    }
    // What was built goes with the failure: the scene is not shown in part.
    std::optional<std::string> over;
    if (m_overClipBudget)
        over = "it has more than " + std::to_string(m_budget.maxClips) + " clips";
    else if (m_bank->overBudget())
        over = *m_bank->overBudget();
    if (over) {
        m_tree = {};
        return Result<SceneTree>::failure("scene " + m_sceneName + " is too large: " + *over);
    }
    return std::move(m_tree);
}

std::shared_ptr<MovieClip> SceneDefinitionReader::parseNodeXML(const XmlElement& element)
{
    ++m_clips;
    auto data = std::make_shared<MovieClipData>();
    data->sceneName = m_sceneName;
    data->pictures = m_bank;
    data->name = element.attribute("name");
    data->currentFrameId = SceneNumbers::integer(text(element, "frameid"));
    data->initialRotation = static_cast<float>(SceneNumbers::decimal(text(element, "rotation")));
    data->pivot = SceneNumbers::pair(text(element, "pivot"));
    data->position = SceneNumbers::pair(text(element, "pos"));
    data->offset = SceneNumbers::pair(text(element, "offset"));
    const Point dimension = SceneNumbers::pair(text(element, "dimension"));
    data->width = static_cast<float>(dimension.x);
    data->height = static_cast<float>(dimension.y);

    const XmlElement frames = firstChild(element, kImageFrames);
    if (frames) {
        data->imageFrameLength = SceneNumbers::integer(text(frames, "length"));
        data->imageUrl = text(frames, "url");
        data->imageExt = text(frames, "ext");
        data->image = data->framePicture(data->currentFrameId);
    }
    if (const XmlElement animation = firstChild(element, kAnimation)) {
        for (const XmlElement& trackElement : animation.elementsForName(kTrack)) {
            const std::string type = text(trackElement, "type");
            auto track = readTrack(trackElement, type);
            if (type == kFrameTransformation)
                data->transformationTrack = std::move(track);
            else
                data->frameSequenceTrack = std::move(track);
        }
        data->isAnimation = true;
    }
    auto clip = MovieClip::initWithMovieClipData(std::move(data));
    if (frames)
        m_tree.touchable.push_back(clip);
    return clip;
}

std::shared_ptr<MovieClip> SceneDefinitionReader::parseNodeXMLWithRecusion(const XmlElement& element, int level)
{
    auto head = parseNodeXML(element);
    head->level = level;
    auto parent = head;
    XmlElement at = element;
    while (const XmlElement next = firstChild(at, kNode)) {
        if (clipBudgetSpent()) {
            m_overClipBudget = true;
            break;
        }
        auto child = parseNodeXML(next);
        child->level = parent->level + 1;
        const Point own = child->_movieClipData()->position;
        const Point above = parent->_movieClipData()->position;
        child->_movieClipData()->globalPosition = { above.x + own.x, above.y + own.y };
        parent->addChild(child);
        parent = child;
        at = next;
    }
    return head;
}

} // namespace tessaly
