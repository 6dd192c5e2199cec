#pragma once

#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Touch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace tessaly {

class GestureRecognizer;
class GraphicsContext;
class Layer;
class ViewController;
class Window;

// The device's numbering of the autoresizing flags.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

enum class AnimationCurve { EaseInOut = 0, EaseIn, EaseOut, Linear };
// The device's numbering of the view transitions.
enum class ViewAnimationTransition { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

// Options of the block form of view animations.
enum AnimationOption : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3, // forever
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

// A rectangle of the screen in a retained tree. Geometry follows the device's model: `center`
// (in the superview's coordinates), `bounds` (the view's own coordinate space; its origin is the
// scroll offset) and `transform` (about the centre) define where the view appears; `frame` is
// derived from them. Views are always held by std::shared_ptr; a superview owns its subviews.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- Geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);

    // ---- Appearance
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips)
    {
        m_clipsToBounds = clips;
        noteChange();
    }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color)
    {
        m_backgroundColor = color;
        noteChange();
    }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius)
    {
        m_cornerRadius = radius;
        noteChange();
    }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width)
    {
        m_borderWidth = width;
        noteChange();
    }
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color)
    {
        m_borderColor = color;
        noteChange();
    }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // ---- Identity
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag);
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string id) { m_accessibilityIdentifier = std::move(id); }
    View* viewWithAccessibilityIdentifier(std::string_view id);
    // Where a layout file put this view: the outlet it was connected to and, for a layout's
    // top-level views, the layout's name. Scripts and tests find views by them.
    const std::string& layoutOutlet() const { return m_layoutOutlet; }
    void setLayoutOutlet(std::string name) { m_layoutOutlet = std::move(name); }
    const std::string& layoutName() const { return m_layoutName; }
    void setLayoutName(std::string name) { m_layoutName = std::move(name); }
    // The class name shown in view dumps: the C++ class without namespaces.
    virtual std::string className() const;

    // ---- Input flags
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool on) { m_userInteractionEnabled = on; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool on) { m_exclusiveTouch = on; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool on) { m_multipleTouchEnabled = on; }

    // ---- Hierarchy
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // Adding a view that has another superview moves it; adding a view to itself or to one of
    // its own descendants is refused.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // The topmost ancestor (this view when it has no superview).
    View* rootView();
    Window* window();

    virtual void willMoveToSuperview(View* newSuperview) { }
    virtual void didMoveToSuperview() { }
    virtual void didAddSubview(View* subview) { }
    virtual void willRemoveSubview(View* subview) { }

    // ---- Coordinates. A null view means the root of this view's tree (the window's space).
    Point convertPointTo(Point p, const View* view) const;
    Point convertPointFrom(Point p, const View* view) const;
    Rect convertRectTo(const Rect& r, const View* view) const;
    Rect convertRectFrom(const Rect& r, const View* view) const;
    // Maps the view's bounds space into its superview's space.
    AffineTransform transformToSuperview() const;

    // ---- Hit testing: front to back through the subviews. `p` is in this view's bounds space.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const;

    // ---- Layout
    virtual void layoutSubviews() { }
    void setNeedsLayout()
    {
        m_needsLayout = true;
        noteLayoutBelow(m_superview);
        noteDisplayChange();
    }
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return m_bounds.size; }
    void sizeToFit();

    // ---- Drawing: the content is drawn once into a cache and drawn again only after
    // setNeedsDisplay (or a change of size). `rect` is the bounds to draw.
    virtual void draw(GraphicsContext& ctx, const Rect& rect) { }
    void setNeedsDisplay()
    {
        m_needsDisplay = true;
        noteChange();
    }
    bool needsDisplay() const { return m_needsDisplay; }
    // Content that depends on the clock (frame animations) is redrawn for every composed frame.
    virtual bool contentChangesOverTime() const { return false; }
    // For such content, what it shows now: the same key, the same picture, so each of a few
    // pictures is drawn once and kept (null: drawn again every time). A setNeedsDisplay drops them.
    virtual const void* contentKey() const { return nullptr; }
    // Content that is only finished pictures painted as they are (nothing that needs a surface of
    // its own) is drawn straight into the frame, without a cache: the pixels are not kept twice.
    virtual bool drawsStraight() const { return false; }
    // The bytes of the drawn content the compositor keeps for this view (0: none kept).
    std::size_t contentCacheBytes() const;
    // Whether a layer animation of this view is running (not yet ended).
    bool hasRunningAnimations() const;

    // Counts the changes to what any view tree would show (geometry, look, content, subviews,
    // layout): a window whose count and garden frame stayed the same, with nothing animating,
    // shows the picture it has.
    static std::uint64_t displayChanges() { return s_displayChanges; }
    static void noteDisplayChange()
    {
        ++s_displayChanges;
        if (s_wakeAtChange) [[unlikely]]
            callWakeAtChange();
    }
    // Calls `wake` once, at the next change (a program whose frames rest comes back to them); a
    // later call replaces an earlier one that has not come.
    static void wakeAtNextChange(std::function<void()> wake);
    // Counts the changes to what this view shows of itself and its subviews (look, content,
    // geometry, visibility, its place among its siblings, its animations): the compositor redraws
    // where a changed view was and is, and leaves the rest of the picture as it was.
    std::uint64_t changeCount() const { return m_changes; }
    // The changes of this view and of every view under it.
    std::uint64_t treeChangeCount() const { return m_treeChanges; }
    // Counts the changes that may take a view out of what a tree shows (removal, hiding, a
    // fade to nothing) or change the order views are drawn in.
    static std::uint64_t structureChanges() { return s_structureChanges; }
    // Tells this view apart from one made later at the same address.
    std::uint64_t identity() const { return m_identity; }
    // The identity of the view made last: views made after a moment have higher ones.
    static std::uint64_t lastIdentity() { return s_views; }

    Layer& layer();
    const Layer& layer() const;

    // ---- Gestures and touches
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

    // The responder chain: by default a view passes touches to its controller (when it is a
    // controller's view) and then to its superview.
    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);
    ViewController* viewController() const { return m_controller; }

    // Ends editing of the text field under this view that has the keyboard.
    bool endEditing(bool force);

    // Parts of a control (a button's title label) that dumps leave out.
    bool isInternal() const { return m_internal; }
    void setInternal(bool internal) { m_internal = internal; }

    // ---- View animations (the device's class-level animation calls)
    static void animate(
        double duration, const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});
    static void beginAnimations(std::string name, Value context = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool on);
    static void setAnimationBeginsFromCurrentState(bool on);
    static void setAnimationWillStart(std::function<void(const std::string& name, const Value& context)> callback);
    static void setAnimationDidStop(
        std::function<void(const std::string& name, bool finished, const Value& context)> callback);
    // The view's content changes inside the block are shown as one flip or page curl of `view`.
    static void setAnimationTransition(ViewAnimationTransition transition, View* view, bool cache);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

protected:
    // For controls whose look follows their state.
    void invalidateContent()
    {
        m_needsDisplay = true;
        noteChange();
    }

private:
    friend class Compositor;
    friend class ViewController;
    friend class Layer;

    void attach(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview();
    void boundsSizeChanged(Size oldSize);
    void resizeSubview(View& sub, Size oldSize);
    void animatableChange(const char* key);
    // Tells `view` and its ancestors that a view under them waits for its layout.
    static void noteLayoutBelow(View* view)
    {
        for (; view && !view->m_layoutBelow; view = view->m_superview)
            view->m_layoutBelow = true;
    }
    void noteChange()
    {
        ++m_changes;
        for (View* view = this; view; view = view->m_superview)
            ++view->m_treeChanges;
        noteDisplayChange();
    }

    View* m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    ViewController* m_controller = nullptr;

    Point m_center;
    Rect m_bounds;
    AffineTransform m_transform;
    double m_alpha = 1;
    bool m_hidden = false;
    bool m_clipsToBounds = false;
    Color m_backgroundColor;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    int m_tag = 0;
    std::string m_accessibilityIdentifier;
    std::string m_layoutOutlet;
    std::string m_layoutName;
    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_multipleTouchEnabled = false;
    bool m_internal = false;

    bool m_needsLayout = true;
    // A view of the subtree may need its layout (so layoutIfNeeded passes over the rest).
    bool m_layoutBelow = true;
    bool m_needsDisplay = true;
    cairo_surface_t* m_contentCache = nullptr; // owned; managed by the compositor
    Size m_contentCacheSize;
    double m_contentCacheScale = 0;
    // Content that changes over time: its pictures as drawn, by contentKey(), at the cache's size
    // and scale (owned; managed by the compositor).
    struct KeptPicture {
        const void* key = nullptr;
        cairo_surface_t* surface = nullptr;
    };
    std::vector<KeptPicture> m_keptPictures;
    void dropContentCaches();

    std::shared_ptr<Layer> m_layer;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;

    std::uint64_t m_changes = 0;
    std::uint64_t m_treeChanges = 0;
    const std::uint64_t m_identity = ++s_views;

    static inline std::uint64_t s_displayChanges = 0;
    static inline bool s_wakeAtChange = false;
    static void callWakeAtChange();
    static inline std::uint64_t s_views = 0;
    static inline std::uint64_t s_structureChanges = 0;
};

} // namespace tessaly
