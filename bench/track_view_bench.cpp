// The track page's view of a full fix history (500 fixes), as it is made after each fix
// while the page is shown: Earth-centred coordinates, their mean, the local frame, the
// scale and the radii.
#include <benchmark/benchmark.h>

#include <cmath>

#include "pages/track_page.h"

namespace {

void BM_TrackView500Fixes(benchmark::State& state) {
  rx::FixHistory fixes;
  for (int k = 0; k < 500; ++k) {
    rx::Fix fix;
    fix.latitude = 0.829 + 1e-6 * std::sin(k * 0.37);
    fix.longitude = 0.148 + 1e-6 * std::cos(k * 0.53);
    fix.height = 450 + std::sin(k * 0.11);
    fixes.add(fix);
  }
  rx::TrackView view;
  for (auto _ : state) {
    rx::make_track_view(fixes, 19, 7, view);
    benchmark::DoNotOptimize(view.errors);
  }
}
BENCHMARK(BM_TrackView500Fixes);

}  // namespace
