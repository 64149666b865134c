#pragma once
// What every benchmark program shares: a reporter that keeps the time per iteration of each benchmark and
// notes any error, and the check of one ratio against its limit, printed for `make bench`.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sched.h>
#include <string>
#include <vector>

namespace cordavo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    bool failed = false;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                failed = true;
                std::fprintf(stderr, "%s: ERROR %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
            } else if (r.iterations > 0 && r.run_type == Run::RT_Iteration) {
                // Of repeated runs the fastest counts: it is the one least disturbed by the rest of the
                // machine.
                const std::string name =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                KeepLeast(perIteration_, name, r.GetAdjustedRealTime());
                KeepLeast(cpuPerIteration_, name, r.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Which time a check compares: the wall clock, or the CPU time of the benchmark's thread (for work in
    // one thread that waits for nothing, which a busy machine disturbs less).
    enum class Clock { Real, Cpu };

    // Time per iteration of a benchmark by name ("BM_Scan" or "BM_Scan/10000"), 0 when it did not run.
    double Time(const std::string& name, Clock clock = Clock::Real) const {
        const auto& times = clock == Clock::Real ? perIteration_ : cpuPerIteration_;
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }

    // Prints "<what>: <measured> / <baseline> = ratio (limit)" and notes a failure above the limit or when
    // either did not run. A run filtered away (both missing, no error) passes.
    void Check(const char* what, const std::string& measured, const std::string& baseline, double limit,
               Clock clock = Clock::Real) {
        const double m = Time(measured, clock), b = Time(baseline, clock);
        if (m == 0.0 && b == 0.0 && !failed) return;
        if (m == 0.0 || b == 0.0) {
            std::printf("%s: ERROR, not measured\n", what);
            failed = true;
            return;
        }
        const double ratio = m / b;
        const bool ok = ratio <= limit;
        std::printf("%s: %.2f / %.2f = ratio %.2f (limit %.2f) %s\n", what, m, b, ratio, limit,
                    ok ? "ok" : "ERROR: ABOVE LIMIT");
        if (!ok) failed = true;
    }

private:
    static void KeepLeast(std::map<std::string, double>& times, const std::string& name, double time) {
        const auto it = times.find(name);
        if (it == times.end() || time < it->second) times[name] = time;
    }

    std::map<std::string, double> perIteration_;
    std::map<std::string, double> cpuPerIteration_;
};

// Runs the registered benchmarks with the reporter; the checks follow, then ExitCode(). The two sides of a
// check run in turn: every benchmark runs several times (three unless it or the command line says how
// often), and the runs of all of them are taken in a random order, so that a machine whose speed drifts
// slows both sides alike. The command line can ask otherwise.
inline void RunAll(int& argc, char** argv, RatioReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=3";
    bool ownInterleaving = false, ownRepetitions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        ownInterleaving = ownInterleaving || arg.rfind("--benchmark_enable_random_interleaving", 0) == 0;
        ownRepetitions = ownRepetitions || arg.rfind("--benchmark_repetitions", 0) == 0;
    }
    if (!ownInterleaving) args.push_back(interleave);
    if (!ownRepetitions) args.push_back(repetitions);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// --- Two sides timed in turn, pair by pair ---

// Keeps this process and the threads it starts on the processor it runs on now. For work that runs on one
// thread at a time (a worker while the caller only waits): where the scheduler puts each new thread, and how
// awake that processor is, gave such a run two speeds between runs of the program, apart from its work.
inline void StayOnOneProcessor() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The wall-clock seconds one piece of work takes.
template <typename F> double Seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PairTimes {
    std::vector<double> a, b, ratios;
    std::vector<double> cpuRatios; // of processor time, where measured: told beside, not checked
    std::string error;
};

// Times two pieces of work in turn (A B A B ...), pairs times after one of each not counted. Each returns
// the seconds its timed part took, or a negative value when it failed (error then says why).
template <typename A, typename B> PairTimes TimeInTurn(A&& a, B&& b, int pairs) {
    PairTimes times;
    if (a(times.error) < 0 || b(times.error) < 0) return times;
    for (int i = 0; i < pairs; ++i) {
        const double ta = a(times.error);
        if (ta < 0) return times;
        const double tb = b(times.error);
        if (tb < 0) return times;
        times.a.push_back(ta);
        times.b.push_back(tb);
        times.ratios.push_back(ta / tb);
    }
    return times;
}

// Prints both sides' medians and the median of the pairs' ratios against the limit; false above it or when
// a run failed.
inline bool CheckInTurn(const char* what, const PairTimes& times, double limit) {
    if (!times.error.empty()) {
        std::printf("%s: ERROR %s\n", what, times.error.c_str());
        return false;
    }
    const double ratio = Median(times.ratios);
    const auto [least, most] = std::minmax_element(times.ratios.begin(), times.ratios.end());
    const bool ok = ratio <= limit;
    std::printf("%s: %.1f ms / %.1f ms, ratio median %.2f (%.2f to %.2f over %zu pairs, limit %.2f) %s\n",
                what, Median(times.a) * 1e3, Median(times.b) * 1e3, ratio, *least, *most, times.ratios.size(),
                limit, ok ? "ok" : "ERROR: ABOVE LIMIT");
    if (!times.cpuRatios.empty())
        std::printf("  processor time ratio median %.2f\n", Median(times.cpuRatios));
    std::fflush(stdout);
    return ok;
}

} // namespace cordavo::bench
