// Designer names of the spline components.

#include "engine/data/registry.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_path.h"

namespace engine {

// The strings are the names that data refers to, so changing one breaks data using it, while a C++
// member can be renamed freely. Both point lists share one size limit, since either can supply the
// path's control points.
void RegisterSplineTypes(data::TypeRegistry& r) {
    r.Component<SplinePath>("SplinePath")
        .Field("points", &SplinePath::points, data::FieldLimit::Count(SplinePath::kMaxPoints))
        .Field("localPoints", &SplinePath::localPoints,
               data::FieldLimit::Count(SplinePath::kMaxPoints))
        .Field("alpha", &SplinePath::alpha);
    r.Component<SplineFollower>("SplineFollower")
        .Field("path", &SplineFollower::path)
        .Field("percent", &SplineFollower::percent)
        .Field("follow", &SplineFollower::follow)
        .Operation("SetPercent", &SplineFollower::SetPercent)
        .Operation("Place", &SplineFollower::Place);
}

}  // namespace engine
