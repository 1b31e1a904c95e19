// The title animation of a real TFrmMain: every tick of TmrIntro timed against the designed
// timeline (1977 ms first wait, 77 ms slides, 1997 ms final pause), over several intro and
// outro runs. The intro is timed from the end of FormShow, which has enabled the timer; the outro
// from the close request. Runs on whatever platform QT_QPA_PLATFORM names (run.sh: Xvfb).
//
//   bench_animation [--runs N] [--results FILE]

#include "bench/BenchFixtures.h"
#include "bench/BenchWindow.h"
#include "toolkit/Application.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Nominal times of the ticks, from the start of each phase.
const std::vector<double> kIntroTimeline = {1977, 3954, 4031, 4108, 4185, 4262};
const std::vector<double> kOutroTimeline = {77, 154, 231, 308, 385, 462, 2459};

struct Phase
{
    Clock::time_point start;
    std::vector<Clock::time_point> ticks;
    std::vector<double> handlerMs;
};

struct Errors
{
    std::vector<double> timeline; // tick time from the phase start minus its nominal time
    std::vector<double> interval; // time since the previous tick minus the nominal interval
    std::vector<double> handlerMs;
    int badRuns = 0;

    void add(const Phase &phase, const std::vector<double> &nominal)
    {
        if (phase.ticks.size() != nominal.size()) {
            ++badRuns;
            return;
        }
        for (std::size_t i = 0; i < nominal.size(); ++i) {
            const double at = msBetween(phase.start, phase.ticks[i]);
            const double since = i == 0 ? at : msBetween(phase.ticks[i - 1], phase.ticks[i]);
            const double nominalSince = i == 0 ? nominal[0] : nominal[i] - nominal[i - 1];
            timeline.push_back(at - nominal[i]);
            interval.push_back(since - nominalSince);
        }
        handlerMs.insert(handlerMs.end(), phase.handlerMs.begin(), phase.handlerMs.end());
    }
};

std::vector<double> absolute(std::vector<double> v)
{
    for (double &x : v)
        x = std::fabs(x);
    return v;
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

// One intro, a short look at the editor, and the outro up to the quit.
bool runOnce(const std::filesystem::path &host, Phase &intro, Phase &outro)
{
    QEventLoop loop;
    bool quitted = false;
    // The quit the window posts after the final pause ends this run's loop, not the program.
    toolkit::Application::instance()->setQuitAction([&] {
        quitted = true;
        loop.quit();
    });
    TFrmMain window(bench::servicesFor(host));
    Phase *phase = &intro;

    auto formShow = window.onShow;
    window.onShow = [&](QObject *sender) {
        formShow(sender);
        intro.start = Clock::now(); // FormShow has enabled the timer
    };
    auto tick = window.TmrIntro->onTimer;
    window.TmrIntro->onTimer = [&](QObject *sender) {
        const auto at = Clock::now();
        phase->ticks.push_back(at);
        const bool wasShown = window.PnlEditor->isVisible();
        tick(sender);
        phase->handlerMs.push_back(msBetween(at, Clock::now()));
        if (!wasShown && window.PnlEditor->isVisible() && phase == &intro) {
            QTimer::singleShot(500, &window, [&] {
                phase = &outro;
                window.close(); // refused: the outro starts
                outro.start = Clock::now();
            });
        }
    };
    QTimer::singleShot(15000, &loop, &QEventLoop::quit); // a run takes about 7.3 s
    window.show();
    loop.exec();
    toolkit::Application::instance()->onHint = nullptr;
    toolkit::Application::instance()->setQuitAction({});
    return quitted;
}

void report(std::FILE *out, const char *name, const Errors &e)
{
    std::fprintf(out,
                 "%-6s ticks %3zu  timeline error: median |e| %.2f ms, max |e| %.2f ms, mean "
                 "%+.2f ms;  interval error: median |e| %.2f ms, max |e| %.2f ms;  longest "
                 "handler %.2f ms;  runs with a wrong tick count: %d\n",
                 name, e.timeline.size(), bench::median(absolute(e.timeline)),
                 maxOf(absolute(e.timeline)),
                 e.timeline.empty() ? NAN
                                    : std::accumulate(e.timeline.begin(), e.timeline.end(), 0.0) /
                                          double(e.timeline.size()),
                 bench::median(absolute(e.interval)), maxOf(absolute(e.interval)),
                 maxOf(e.handlerMs), e.badRuns);
}

void results(std::ofstream &out, const std::string &name, const Errors &e)
{
    out << "anim." << name << ".timeline_median_abs_ms " << bench::median(absolute(e.timeline))
        << "\n"
        << "anim." << name << ".timeline_max_abs_ms " << maxOf(absolute(e.timeline)) << "\n"
        << "anim." << name << ".interval_median_abs_ms " << bench::median(absolute(e.interval))
        << "\n"
        << "anim." << name << ".interval_max_abs_ms " << maxOf(absolute(e.interval)) << "\n"
        << "anim." << name << ".handler_max_ms " << maxOf(e.handlerMs) << "\n"
        << "anim." << name << ".bad_runs " << e.badRuns << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    int runs = 10;
    std::string resultsFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--results"))
            resultsFile = args[i + 1].toStdString();
    }
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    toolkit::Application app;
    int errors = 0;
    app.setErrorReporter([&](const QString &message) {
        ++errors;
        std::fprintf(stderr, "error: %s\n", message.toUtf8().constData());
    });

    bench::ScratchFolder host("bench-anim");
    bench::writeProfiles(host.path() / "PlayerProfiles", 3);

    Errors introErrors;
    Errors outroErrors;
    for (int run = 0; run < runs; ++run) {
        Phase intro;
        Phase outro;
        const bool quitted = runOnce(host.path(), intro, outro);
        introErrors.add(intro, kIntroTimeline);
        outroErrors.add(outro, kOutroTimeline);
        std::printf("run %2d: %s, intro ticks at", run + 1, quitted ? "quit" : "TIMED OUT");
        for (const auto &t : intro.ticks)
            std::printf(" %.1f", msBetween(intro.start, t));
        std::printf(" ms; outro ticks at");
        for (const auto &t : outro.ticks)
            std::printf(" %.1f", msBetween(outro.start, t));
        std::printf(" ms\n");
        std::fflush(stdout);
    }
    std::printf("nominal: intro 1977 3954 4031 4108 4185 4262 ms; outro 77 154 231 308 385 462 "
                "2459 ms\n");
    report(stdout, "intro", introErrors);
    report(stdout, "outro", outroErrors);
    if (!resultsFile.empty()) {
        std::ofstream out(resultsFile, std::ios::app);
        results(out, "intro", introErrors);
        results(out, "outro", outroErrors);
        out << "anim.runs " << runs << "\n";
    }
    return errors == 0 && introErrors.badRuns == 0 && outroErrors.badRuns == 0 ? 0 : 1;
}
