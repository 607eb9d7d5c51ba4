#pragma once
// ScalePop: a short swell of its object's size and back, for what the player should notice
// at once: a counter that changed, the dog's coat when it eats a bone.
//
//   {"type": "ScalePop", "peak": [1.35, 1.35, 1], "time": 0.22, "onTextChange": true}
//
// Play() starts a pop (one already past its top swells again from the size it has, so pops
// that come fast never jump): for
// `time` seconds of game time the object's local scale is its resting scale (the one it had
// at its first frame) times 1 + (peak − 1) × sin(π t / time), per axis, and exactly the
// resting scale afterwards. With `onTextChange` it plays by itself whenever the text of the
// Label on its object changes (not on the first frame). It writes only its own object's
// scale, so put it on a visual child of anything whose scale means something else.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"

class ScalePop : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The scale at the top of the pop, as a multiple of the resting scale, per axis.
    glm::vec3 peak{1.3f, 1.3f, 1.3f};
    /// Seconds from rest back to rest.
    float time = 0.2f;
    /// Pops whenever the Label beside it shows a new text.
    bool onTextChange = false;

    // --- Operations --------------------------------------------------------------------

    /// Starts a pop now.
    void Play();
    /// Whether a pop is running.
    [[nodiscard]] bool playing() const { return playing_; }
    /// The resting scale.
    [[nodiscard]] const glm::vec3& rest() const { return rest_; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Rest();
    /// The Label text now ("" without a Label).
    [[nodiscard]] std::string Text() const;

    glm::vec3 rest_{1.0f};
    bool started_ = false;
    bool playing_ = false;
    double elapsed_ = 0.0;
    std::string text_;
};
