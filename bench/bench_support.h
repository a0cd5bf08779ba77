// Shared pieces of the benchmark programs: a grid of quads laid out as the host lays out a
// mesh, and a reporter that keeps each run's time for the ratio tables.
#pragma once

#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kovra/records.h"

namespace kovra::bench {

// A side x side grid of quads in the plane z = 0 with a little relief, as the host lays it out;
// with `withEdges` also its edges (each row's horizontal edges, then the vertical ones up to
// the next row), as a modelling tool lays them out.
struct Grid {
  std::vector<MVert> verts;
  std::vector<MEdge> edges;
  std::vector<MLoop> loops;
  std::vector<MPoly> polys;
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  std::unique_ptr<Object> object = std::make_unique<Object>();

  explicit Grid(int side, bool withEdges = false) {
    const int row = side + 1;
    verts.resize(static_cast<size_t>(row) * row);
    for (int y = 0; y < row; ++y)
      for (int x = 0; x < row; ++x) {
        float* co = verts[static_cast<size_t>(y) * row + x].co;
        co[0] = float(x), co[1] = float(y), co[2] = 0.25f * std::sin(0.1f * float(x * y));
      }
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint32_t a = uint32_t(y * row + x);
        polys.push_back({int32_t(loops.size()), 4, 0, {}});
        for (uint32_t w : {a, a + 1, a + 1 + uint32_t(row), a + uint32_t(row)}) loops.push_back({w, 0});
      }
    if (withEdges)
      for (uint32_t y = 0; y < uint32_t(row); ++y) {
        for (uint32_t x = 0; x + 1 < uint32_t(row); ++x) edges.push_back({y * row + x, y * row + x + 1, {}});
        if (y + 1 < uint32_t(row))
          for (uint32_t x = 0; x < uint32_t(row); ++x) edges.push_back({y * row + x, (y + 1) * row + x, {}});
      }
    mesh->mvert = verts.data();
    mesh->medge = edges.data();
    mesh->totedge = int32_t(edges.size());
    mesh->mloop = loops.data();
    mesh->totloop = int32_t(loops.size());
    mesh->mpoly = polys.data();
    mesh->totvert = int32_t(verts.size());
    mesh->totpoly = int32_t(polys.size());
    object->type = OB_MESH;
    object->data = mesh.get();
    const float obmat[4][4] = {{2, 0, 0, 0}, {0, 0, 2, 0}, {0, -2, 0, 0}, {1, 2, 3, 1}};
    std::memcpy(object->obmat, obmat, sizeof obmat);
  }
};

// Keeps each run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  std::map<std::string, double> seconds;  // real seconds per iteration
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the median stands for the run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = median ? run.run_name.str() : run.benchmark_name();
      times[name] = run.GetAdjustedRealTime();
      seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the registered benchmarks through `reporter` with the library's console sent to
// /dev/null (several exports print on every call) and the report on the original standard
// output: what `before` writes, the runs, what `after` writes. 1 when the console cannot
// be redirected.
inline int runSilenced(int argc, char** argv, benchmark::ConsoleReporter& reporter,
                       const std::function<void(std::ostream&)>& before,
                       const std::function<void(std::ostream&)>& after) {
  std::fflush(stdout);
  const int report = dup(1);
  const int sink = open("/dev/null", O_WRONLY);
  if (report < 0 || sink < 0 || dup2(sink, 1) < 0) return 1;
  __gnu_cxx::stdio_filebuf<char> buffer(report, std::ios::out);
  std::ostream out(&buffer);

  benchmark::Initialize(&argc, argv);
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&out);
  before(out);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  after(out);
  out.flush();
  benchmark::Shutdown();
  return 0;
}

// runSilenced with first the line `check()` returns, then the runs, then what
// `table(out, reporter)` prints from the times per run name.
inline int runWithTable(int argc, char** argv, const std::function<std::string()>& check,
                        const std::function<void(std::ostream&, RatioReporter&)>& table) {
  RatioReporter reporter;
  return runSilenced(
      argc, argv, reporter, [&check](std::ostream& out) { out << check() << "\n"; },
      [&table, &reporter](std::ostream& out) { table(out, reporter); });
}

// The ratio straightforward / library of each BM_<family>Library/<size> and
// BM_<family>Straightforward/<size> pair.
inline int runWithRatios(int argc, char** argv, const std::function<std::string()>& check,
                         const std::vector<std::string>& families, const std::vector<std::string>& sizes) {
  return runWithTable(argc, argv, check, [&families, &sizes](std::ostream& out, RatioReporter& reporter) {
    std::map<std::string, double>& times = reporter.times;
    out << "\nratio straightforward / library (real time per iteration)\n";
    for (const std::string& family : families)
      for (const std::string& side : sizes) {
        const std::string lib = "BM_" + family + "Library/" + side;
        const std::string plain = "BM_" + family + "Straightforward/" + side;
        if (times.count(lib) && times.count(plain) && times[lib] > 0)
          out << "  " << family << " " << side << "x" << side << ": " << times[plain] / times[lib] << "\n";
      }
  });
}

// The table of BM_<family><Peer>/<size> against BM_<family>Library/<size>: per family and
// size the library's time and, per peer, peer time / library time (above 1: the library is
// faster; for a memcpy peer, the share of memcpy bandwidth the library reaches).
inline void printPeerTable(std::ostream& out, RatioReporter& reporter, const std::vector<std::string>& families,
                           const std::vector<std::string>& peers, const std::vector<std::string>& sizes) {
  std::map<std::string, double>& times = reporter.times;
  out << "\n| work | size | library (ms) |";
  for (const std::string& peer : peers) out << " " << peer << " / library |";
  out << "\n|---|---|---|";
  for (size_t i = 0; i < peers.size(); ++i) out << "---|";
  out << "\n";
  for (const std::string& family : families)
    for (const std::string& size : sizes) {
      const std::string lib = "BM_" + family + "Library/" + size;
      if (!times.count(lib) || times[lib] <= 0) continue;
      out << "| " << family << " | " << size << " | " << reporter.seconds[lib] * 1e3 << " |";
      for (const std::string& peer : peers) {
        const std::string name = "BM_" + family + peer + "/" + size;
        if (times.count(name))
          out << " " << times[name] / times[lib] << " |";
        else
          out << " - |";
      }
      out << "\n";
    }
}

// runWithTable with printPeerTable as the table, and `more` printed after it.
inline int runWithPeers(
    int argc, char** argv, const std::function<std::string()>& check, const std::vector<std::string>& families,
    const std::vector<std::string>& peers, const std::vector<std::string>& sizes,
    const std::function<void(std::ostream&, RatioReporter&)>& more = [](std::ostream&, RatioReporter&) {}) {
  return runWithTable(argc, argv, check, [&](std::ostream& out, RatioReporter& reporter) {
    printPeerTable(out, reporter, families, peers, sizes);
    more(out, reporter);
  });
}

// Points the library's default debug log into a fresh temporary folder ($XDG_STATE_HOME)
// while the object lives, then removes the folder. ok() is false when none could be made.
class TemporaryStateHome {
 public:
  TemporaryStateHome() {
    char pattern[] = "/tmp/kovra_bench_state_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    setenv("XDG_STATE_HOME", pattern, 1);
  }
  ~TemporaryStateHome() {
    if (!folder_.empty() && std::system(("rm -rf '" + folder_ + "'").c_str()) != 0) std::perror("rm");
  }
  TemporaryStateHome(const TemporaryStateHome&) = delete;
  TemporaryStateHome& operator=(const TemporaryStateHome&) = delete;
  bool ok() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

}  // namespace kovra::bench
