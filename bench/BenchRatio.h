#pragma once
// What every benchmark program shares: a reporter that keeps the time per iteration of each benchmark and
// notes any error, and the check of one ratio against its limit, printed for `make bench`.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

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

// Runs the registered benchmarks with the reporter; the checks follow, then ExitCode().
inline void RunAll(int& argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace cordavo::bench
