/*
 * Lays out the registered canvases as one flat list of elements and turns pointer and key input
 * into button clicks and area presses. Layout rebuilds the list when a component has reported a
 * change or StillValid finds one, then computes each rectangle from its parent's. Hit-testing
 * walks the list backwards, from the topmost element, and Receiver climbs from the hit to the
 * button or press area that answers. Parents stand before their children in the list, and both
 * layout and hit-testing rely on that order.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/press_area.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UISystem& UISystem::Of(World& world) {
    return world.System<UISystem>();
}

Button* UISystem::pressedButton() const {
    return pressed_.Get();
}

void UISystem::Add(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
    changed_ = true;
}

// Runs for a canvas's disable step as well as its destruction, so a canvas that is no longer
// listed is accepted. Erasing keeps the others in the order they were added, which decides between
// equal sort orders.
void UISystem::Remove(Canvas& canvas) {
    auto it = std::find(canvases_.begin(), canvases_.end(), &canvas);
    if (it != canvases_.end()) canvases_.erase(it);
    changed_ = true;
}

// Input lays out first because both the shortcut keys and the hit test read the elements. The key
// pointer is driven before DeliverPointer, so its override is in place when the pointer is read.
void UISystem::OnPhase(World& world, FramePhase phase) {
    (void)world;
    if (phase == FramePhase::Input) {
        Layout();
        DeliverShortcutKeys();
        DriveKeyPointer();
        DeliverPointer();
    } else {
        Layout();  // cameras and particles: what moved this frame, for the renderer
    }
}

// --- Building the elements ---------------------------------------------------------------

namespace {
// A disabled canvas further up does not count: the inner canvas is then laid out as a root of its
// own.
bool UnderAnotherCanvas(const GameObject& object) {
    for (GameObject* up = object.parent(); up; up = up->parent()) {
        if (auto* c = up->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
    }
    return false;
}
}  // namespace

void UISystem::Rebuild() {
    changed_ = false;
    elements_.clear();
    // Insertion sort by sort order, stable, without allocating once sized.
    sorted_.assign(canvases_.begin(), canvases_.end());
    // Only strictly greater orders are shifted, so equal ones stay as added: orders 2, 0, 2 become
    // 0, the first 2, the second 2.
    for (std::size_t i = 1; i < sorted_.size(); ++i) {
        Canvas* c = sorted_[i];
        std::size_t j = i;
        for (; j > 0 && sorted_[j - 1]->sortOrder > c->sortOrder; --j) sorted_[j] = sorted_[j - 1];
        sorted_[j] = c;
    }
    // A copy of the orders, index for index with sorted_, against which StillValid notices an
    // edited sortOrder.
    sortKeys_.clear();
    for (const Canvas* c : sorted_) sortKeys_.push_back(c->sortOrder);
    for (Canvas* canvas : sorted_) {
        GameObject& root = canvas->gameObject();
        // A nested canvas is reached through the outer canvas's subtree; taking it as a root too
        // would list its objects twice.
        if (!canvas->isActiveAndEnabled() || UnderAnotherCanvas(root)) continue;
        AddSubtree(root, -1);
    }
}

void UISystem::AddSubtree(GameObject& object, int parent) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return;
    // The parent is passed on as an index, and the reference below ends with its block, because
    // the recursion grows elements_ and may move its storage.
    const int index = static_cast<int>(elements_.size());
    elements_.emplace_back();
    {
        UIElement& e = elements_.back();
        e.object = &object;
        e.parent = parent;
        e.id = object.Id();
        e.childCount = object.children().size();
        for (const auto& c : object.components()) {
            auto* ui = dynamic_cast<UIComponent*>(c.get());
            if (ui && ui->isActiveAndEnabled()) ui->AttachTo(e);
        }
        if (parent >= 0) e.canvas = nullptr;  // a nested canvas is a plain object here
    }
    for (const auto& child : object.children()) AddSubtree(*child, index);
}

// The UI components report their own changes; changes of the hierarchy and of the canvases'
// sort orders are found here, by comparing each element with its object: still alive,
// active, under the same parent, with as many children. An object moved into a canvas
// changes its new parent's child count, one moved out its old parent's.
bool UISystem::StillValid() const {
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        if (sorted_[i]->sortOrder != sortKeys_[i]) return false;
    }
    for (const UIElement& e : elements_) {
        // The handle is resolved before the object is touched, since e.object may point to an
        // object that no longer exists.
        if (detail::HandleTable::Resolve(e.id) != e.object) return false;
        const GameObject& o = *e.object;
        if (o.IsDestroyed() || !o.activeInHierarchy() || o.children().size() != e.childCount) {
            return false;
        }
        if (e.parent >= 0 && o.parent() != elements_[static_cast<std::size_t>(e.parent)].object) {
            return false;
        }
    }
    return true;
}

// --- Layout --------------------------------------------------------------------------------

void UISystem::Layout() {
    // changed_ is tested first: after Remove, sorted_ may still hold the removed canvas's pointer,
    // which StillValid would read.
    if (changed_ || !StillValid()) Rebuild();
    LayoutElements();
}

// One forward pass is enough, since a parent's size, scale and position are already computed when
// its children are reached.
void UISystem::LayoutElements() {
    const glm::vec2 screen = world_.screenSize();
    for (UIElement& e : elements_) {
        Transform& t = e.object->transform();
        if (e.parent < 0) {
            // The canvas: the whole screen, its object kept at the origin, shrunk to fit when
            // the screen is smaller than its reference size.
            float scale = 1.0f;
            if (Canvas* c = e.canvas; c && c->referenceSize.x > 0.0f && c->referenceSize.y > 0.0f) {
                // The tighter axis decides, and the scale never exceeds 1. A 1080x1600 screen with
                // a 1080x1920 reference gives min(1, 1, 0.833) = 0.833, and the canvas becomes
                // 1296x1920 of its own pixels.
                scale =
                    std::min({1.0f, screen.x / c->referenceSize.x, screen.y / c->referenceSize.y});
                // Keeps the division below from dividing by zero on a screen of no width or
                // height.
                scale = std::max(scale, 1e-3f);
                c->scale_ = scale;
            }
            e.size = screen / scale;
            e.pivot = glm::vec2(0.0f);
            e.screenPosition = glm::vec2(0.0f);
            e.screenScale = glm::vec2(scale);
            e.screenRect = {glm::vec2(0.0f), screen};
            const glm::vec3 at = t.position();
            if (at.x != 0.0f || at.y != 0.0f) t.SetPosition({0.0f, 0.0f, at.z});
            const glm::vec3 was = t.localScale();
            if (e.canvas && e.canvas->referenceSize.x > 0.0f &&
                (was.x != scale || was.y != scale)) {
                t.SetLocalScale({scale, scale, was.z});
            }
            continue;
        }
        const UIElement& p = elements_[static_cast<std::size_t>(e.parent)];
        const glm::vec3 local = t.localPosition();
        glm::vec2 at{local.x, local.y};
        if (UIRect* r = e.rect) {
            // A move of the transform since the last layout carries into the anchored position.
            if (r->laidOut_ && (at.x != r->written_.x || at.y != r->written_.y)) {
                // If the last layout wrote x = 100 and a tween has since moved it to 130,
                // anchoredPosition.x grows by 30.
                r->anchoredPosition += at - r->written_;
            }
            // Local positions are measured from the parent's pivot. A 400x200 parent with a
            // centred pivot has its corner at (-200, -100); anchors 0 to 1 with size (-40, -40)
            // then give a 360x160 rectangle, with a centred pivot at (0, 0).
            const glm::vec2 parentMin = -p.pivot * p.size;
            const glm::vec2 anchorLo = parentMin + r->anchorMin * p.size;
            const glm::vec2 anchorHi = parentMin + r->anchorMax * p.size;
            // An inset larger than the anchors' span gives an empty rectangle, which no point
            // hits, instead of a negative size.
            e.size = glm::max(anchorHi - anchorLo + r->size, glm::vec2(0.0f));
            e.pivot = r->pivot;
            at = anchorLo + (anchorHi - anchorLo) * r->pivot + r->anchoredPosition;
            if (at.x != local.x || at.y != local.y) t.SetLocalPosition({at.x, at.y, local.z});
            // Must match what the transform now holds, or the next layout would take the
            // difference for a move.
            r->written_ = at;
            r->laidOut_ = true;
        } else {
            e.size = glm::vec2(0.0f);
            e.pivot = glm::vec2(0.0f);
        }
        const glm::vec3 scale = t.localScale();
        e.screenScale = p.screenScale * glm::vec2(scale.x, scale.y);
        e.screenPosition = p.screenPosition + p.screenScale * at;
        // At position 500 with scale 2, size 100 and pivot 0.5, the sides fall at 400 and 600. A
        // negative scale swaps a and b, which the min and max below put right.
        const glm::vec2 a = e.screenPosition - e.screenScale * e.pivot * e.size;
        const glm::vec2 b = e.screenPosition + e.screenScale * (1.0f - e.pivot) * e.size;
        e.screenRect = {glm::min(a, b), glm::max(a, b)};
        if (e.rect) e.rect->rect_ = e.screenRect;
    }
}

// --- Hit-testing and events ----------------------------------------------------------------

GameObject* UISystem::HitTest(glm::vec2 screenPoint) {
    // Lays out again only when the structure changed; otherwise the answer uses the rectangles of
    // the last layout, without moves made since.
    if (changed_ || !StillValid()) Layout();
    const int hit = HitIndex(screenPoint);
    return hit < 0 ? nullptr : elements_[static_cast<std::size_t>(hit)].object;
}

int UISystem::HitIndex(glm::vec2 screenPoint) const {
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const UIElement& e = elements_[static_cast<std::size_t>(i)];
        // A button takes the pointer even when it is not interactable, so it still shields what
        // lies beneath it.
        const bool target = e.button || e.pressArea || (e.image && e.image->raycastTarget) ||
                            (e.label && e.label->raycastTarget);
        if (target && e.screenRect.Contains(screenPoint)) return i;
    }
    return -1;
}

// Climbs parents only, never to what is drawn beneath: a target with no button or press area above
// it gives -1 and so blocks the press.
int UISystem::Receiver(int hit) const {
    for (int i = hit; i >= 0; i = elements_[static_cast<std::size_t>(i)].parent) {
        const UIElement& e = elements_[static_cast<std::size_t>(i)];
        if (e.button || e.pressArea) return i;
    }
    return -1;
}

void UISystem::CancelPress() {
    if (Button* b = pressed_.Get()) b->pressed_ = false;
    pressed_.Reset();
}

void UISystem::DeliverShortcutKeys() {
    Keyboard& keyboard = world_.keyboard();
    keyButtons_.clear();
    keyAreas_.clear();
    // From the topmost element down, consuming each key as it matches, so the element drawn last
    // has first claim on it.
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const UIElement& e = elements_[static_cast<std::size_t>(i)];
        if (Button* b = e.button; b && b->interactable) {
            for (const std::string& key : b->keys) {
                if (!keyboard.WentDown(key)) continue;
                keyboard.Consume(key);
                keyButtons_.emplace_back(b);
            }
        }
        if (PressArea* a = e.pressArea) {
            for (const std::string& key : a->keys) {
                if (!keyboard.WentDown(key)) continue;
                keyboard.Consume(key);
                keyAreas_.emplace_back(a);
            }
        }
    }
    // Last: the callbacks may change anything, the elements included.
    for (const Ref<Button>& ref : keyButtons_) {
        // Checked again because an earlier callback may have disabled or destroyed this button.
        if (Button* b = ref.Get(); b && b->isActiveAndEnabled() && b->interactable) {
            b->onClick.Invoke();
        }
    }
    for (const Ref<PressArea>& ref : keyAreas_) {
        if (PressArea* a = ref.Get(); a && a->isActiveAndEnabled()) a->onPress.Invoke();
    }
}

void UISystem::DriveKeyPointer() {
    const KeyPointerSettings& k = keyPointer;
    const Keyboard& keyboard = world_.keyboard();
    const bool left = k.enabled && keyboard.AnyHeld(k.leftKeys);
    const bool right = k.enabled && keyboard.AnyHeld(k.rightKeys);
    const bool held = left || right || (k.enabled && keyboard.AnyHeld(k.pressKeys));
    // keyActive_ lets one more frame through after the keys are let go, so that the release itself
    // is delivered.
    if (!held && !keyActive_) return;
    const PointerState real = world_.pointer();
    const glm::vec2 screen = world_.screenSize();
    // Starts from the real pointer if it is down, else from home, a fraction of the screen: (0.5,
    // 0.25) on 1080x1920 is (540, 480).
    if (held && !keyActive_) keyPosition_ = real.held ? real.position : k.home * screen;
    if (held) {
        const float step = k.speed * static_cast<float>(world_.frameTime());
        // Left and right together cancel out. At speed 600 a frame of 0.02 s moves the pointer 12
        // pixels.
        keyPosition_.x += (right ? step : 0.0f) - (left ? step : 0.0f);
        keyPosition_.x = std::clamp(keyPosition_.x, 0.0f, screen.x);
    }
    keyActive_ = held;
    // On the frame the keys let go the pointer comes up where the keys left it.
    world_.OverridePointer(held || real.held, held || !real.held ? keyPosition_ : real.position);
}

void UISystem::DeliverPointer() {
    const PointerState& pointer = world_.rawPointer();
    Button* held = pressed_.Get();
    // A button disabled during its press loses it here, before a release in this frame could click
    // it.
    if (held && (!held->isActiveAndEnabled() || !held->interactable)) {
        CancelPress();
        held = nullptr;
    }
    if (!pointer.down && !held) return;

    const int receiver = Receiver(HitIndex(pointer.position));
    const UIElement* r = receiver < 0 ? nullptr : &elements_[static_cast<std::size_t>(receiver)];
    Button* over = r ? r->button : nullptr;
    if (pointer.down) {
        CancelPress();
        PressArea* area = r ? r->pressArea : nullptr;
        // A press that begins on a button is the button's down to its release: the game
        // does not see it (a press area, the start of a run, captures nothing).
        if (over) world_.CapturePointer();
        // A button that is not interactable has captured the pointer above but starts no press, so
        // its release clicks nothing.
        if (over && over->interactable) {
            pressed_ = over;
            over->pressed_ = true;
        }
        // Last: the callbacks may change anything, the elements included.
        if (area) area->onPress.Invoke();
    } else if (over != held) {
        CancelPress();  // dragged out (or released outside): cancelled for good
    } else if (pointer.released) {
        // The press is cleared before the callback, which therefore finds the button already up.
        CancelPress();
        held->onClick.Invoke();
    }
}

}  // namespace engine
