// Log rows per second: the position row of a Ba message, formatted into a record file
// (one formatted piece per column).
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "record/log_writers.h"

namespace {

rx::PositionStatus sample_position() {
  rx::PositionStatus p;
  p.month = 11;
  p.day = 10;
  p.year = 1994;
  p.hour = 14;
  p.minutes = 7;
  p.seconds = 12.25;
  p.latitude = 0.8290;
  p.longitude = 0.1484;
  p.height = 450.12;
  p.height_msl = 400.5;
  p.north = 12.5f;
  p.east = -3.25f;
  p.vertical = 1.0f;
  p.velocity = 1.25;
  p.heading = 271.5;
  p.dop = 2.1;
  p.no_vis_sat = 9;
  p.no_tracked = 6;
  p.rcvr_status = 0x24;
  for (int k = 0; k < 8; ++k) {
    p.channels[k].svid = static_cast<uint8_t>(2 + 5 * k);
    p.channels[k].ch_mode = 8;
    p.channels[k].sig_str = static_cast<uint16_t>(40 + k);
    p.channels[k].ch_stat = 0x90;
  }
  return p;
}

// `batched`: as rxlog writes (64 KiB at a time); otherwise one write per row, as the
// console writes.
void position_rows(benchmark::State& state, bool batched) {
  // A regular file (record files are never devices), emptied now and then.
  char pattern[] = "/tmp/rx-bench-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  rx::LogFile out;
  const auto reopen = [&] {
    out.replace(pattern, "bench.pos", rx::LogFile::Kind::text);
    out.set_batched(batched);
  };
  reopen();
  rx::PositionStatus p = sample_position();
  int64_t rows = 0;
  for (auto _ : state) {
    p.seconds += 1.0;
    rx::write_position_row(out, p, rx::kSixChannels);
    out.end_record();
    if (++rows % 100000 == 0) {
      state.PauseTiming();
      reopen();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  out.close();
  unlink(pattern);
}

void BM_PositionRow(benchmark::State& state) {
  position_rows(state, false);
}
BENCHMARK(BM_PositionRow);

void BM_PositionRowBatched(benchmark::State& state) {
  position_rows(state, true);
}
BENCHMARK(BM_PositionRowBatched);

}  // namespace
