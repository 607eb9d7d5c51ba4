// Designer names of the tween facility: the easing curves designer data may name.
// Both spellings load: ours ("OutQuad") and tweeny's ("quadraticOut").

#include "engine/data/registry.h"
#include "engine/tween/ease.h"

namespace engine {

// Lists each of the 31 eases twice, our spelling first and tweeny's second, both bound to the same
// enumerator. The pairs repeat those of the kEases table in ease.cpp, but nothing ties the two
// lists together: EaseFromName reads only that table, and this function reads only its own list. A
// new ease therefore needs its enumerator, its kEases row, its case in ApplyEase and two entries
// here. Unlike kEases, this list does not depend on order, because every entry names its
// enumerator.
void RegisterTweenTypes(data::TypeRegistry& r) {
    // clang-format off: one ease a line, both spellings
    r.Enum<Ease>("Ease", {
                             {"Linear", Ease::Linear},
                             {"linear", Ease::Linear},
                             {"InQuad", Ease::InQuad},
                             {"quadraticIn", Ease::InQuad},
                             {"OutQuad", Ease::OutQuad},
                             {"quadraticOut", Ease::OutQuad},
                             {"InOutQuad", Ease::InOutQuad},
                             {"quadraticInOut", Ease::InOutQuad},
                             {"InCubic", Ease::InCubic},
                             {"cubicIn", Ease::InCubic},
                             {"OutCubic", Ease::OutCubic},
                             {"cubicOut", Ease::OutCubic},
                             {"InOutCubic", Ease::InOutCubic},
                             {"cubicInOut", Ease::InOutCubic},
                             {"InQuart", Ease::InQuart},
                             {"quarticIn", Ease::InQuart},
                             {"OutQuart", Ease::OutQuart},
                             {"quarticOut", Ease::OutQuart},
                             {"InOutQuart", Ease::InOutQuart},
                             {"quarticInOut", Ease::InOutQuart},
                             {"InQuint", Ease::InQuint},
                             {"quinticIn", Ease::InQuint},
                             {"OutQuint", Ease::OutQuint},
                             {"quinticOut", Ease::OutQuint},
                             {"InOutQuint", Ease::InOutQuint},
                             {"quinticInOut", Ease::InOutQuint},
                             {"InSine", Ease::InSine},
                             {"sinusoidalIn", Ease::InSine},
                             {"OutSine", Ease::OutSine},
                             {"sinusoidalOut", Ease::OutSine},
                             {"InOutSine", Ease::InOutSine},
                             {"sinusoidalInOut", Ease::InOutSine},
                             {"InExpo", Ease::InExpo},
                             {"exponentialIn", Ease::InExpo},
                             {"OutExpo", Ease::OutExpo},
                             {"exponentialOut", Ease::OutExpo},
                             {"InOutExpo", Ease::InOutExpo},
                             {"exponentialInOut", Ease::InOutExpo},
                             {"InCirc", Ease::InCirc},
                             {"circularIn", Ease::InCirc},
                             {"OutCirc", Ease::OutCirc},
                             {"circularOut", Ease::OutCirc},
                             {"InOutCirc", Ease::InOutCirc},
                             {"circularInOut", Ease::InOutCirc},
                             {"InBounce", Ease::InBounce},
                             {"bounceIn", Ease::InBounce},
                             {"OutBounce", Ease::OutBounce},
                             {"bounceOut", Ease::OutBounce},
                             {"InOutBounce", Ease::InOutBounce},
                             {"bounceInOut", Ease::InOutBounce},
                             {"InElastic", Ease::InElastic},
                             {"elasticIn", Ease::InElastic},
                             {"OutElastic", Ease::OutElastic},
                             {"elasticOut", Ease::OutElastic},
                             {"InOutElastic", Ease::InOutElastic},
                             {"elasticInOut", Ease::InOutElastic},
                             {"InBack", Ease::InBack},
                             {"backIn", Ease::InBack},
                             {"OutBack", Ease::OutBack},
                             {"backOut", Ease::OutBack},
                             {"InOutBack", Ease::InOutBack},
                             {"backInOut", Ease::InOutBack},
                         });
    // clang-format on
}

}  // namespace engine
