// The title animation of a real TFrmMain: every tick of TmrIntro timed against the designed
// timeline (1977 ms first wait, 77 ms slides, 1997 ms final pause), over several intro and
// outro runs. The intro is timed from the end of FormShow, which has enabled the timer; the outro
// from the close request. Runs on whatever platform QT_QPA_PLATFORM names (run.sh: Xvfb).
// Beside it, the CPU (all threads) and context switches of the intro's moving frames, against a
// plain QWidget that moves the same pictures to the same places, the two taking turns run by run.
//
//   bench_animation [--runs N] [--results FILE] [--run-values FILE]

#include "bench/BenchFixtures.h"
#include "bench/BenchWindow.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "window/FormGeometry.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <time.h>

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

// CPU time of the whole process, every thread, and its context switches so far.
struct Usage
{
    double cpuMs = 0;
    long switches = 0;

    static Usage now()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return {double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, use.ru_nvcsw + use.ru_nivcsw};
    }
    Usage operator-(const Usage &before) const
    {
        return {cpuMs - before.cpuMs, switches - before.switches};
    }
    Usage &operator+=(const Usage &more)
    {
        cpuMs += more.cpuMs;
        switches += more.switches;
        return *this;
    }
};

struct Phase
{
    Clock::time_point start;
    std::vector<Clock::time_point> ticks;
    std::vector<double> handlerMs;
    Usage moving; // the ticks that slid the title and painted it
    int movingFrames = 0;
};

// The floor of the intro's moving frames: a plain QWidget of the window's size that paints what
// FormPaint paints (the black gap, the two halves see-through where they are pure blue, as
// pixmaps with a mask) and slides the halves apart the same way, a repaint a tick.
class PlainSlide : public QWidget
{
public:
    PlainSlide() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(form::windowWidth, form::windowHeight);
        for (QPixmap *half : {&m_left, &m_right}) {
            *half = QPixmap::fromImage(QImage(half == &m_left ? QStringLiteral(":/pictures/ImgLeft.bmp")
                                                               : QStringLiteral(":/pictures/ImgRight.bmp")));
            half->setMask(half->createMaskFromColor(Qt::blue));
        }
    }

    // Slides `frames` times, a tick every 77 ms, and returns what those ticks used.
    Usage slide(int frames)
    {
        Usage used;
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(77);
        int done = 0;
        QObject::connect(&timer, &QTimer::timeout, this, [&] {
            const Usage before = Usage::now();
            m_leftX -= form::titleSlideStep;
            m_rightX += form::titleSlideStep;
            repaint();
            used += Usage::now() - before;
            if (++done == frames)
                loop.quit();
        });
        timer.start();
        loop.exec();
        return used;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawPixmap(m_leftX, 0, m_left);
        painter.drawPixmap(m_rightX, 0, m_right);
    }

private:
    QPixmap m_left;
    QPixmap m_right;
    int m_leftX = 0;
    int m_rightX = form::titleRightX;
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
    WindowProbe window(bench::servicesFor(host));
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
        const bool sliding = toolkit::tag(window.TmrIntro) == 1;
        const Usage before = Usage::now();
        tick(sender);
        const Usage used = Usage::now() - before;
        phase->handlerMs.push_back(msBetween(at, Clock::now()));
        if (sliding && window.TmrIntro->enabled()) { // a frame of the title sliding
            phase->moving += used;
            ++phase->movingFrames;
        }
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
    std::string runValuesFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--results"))
            resultsFile = args[i + 1].toStdString();
        else if (args[i] == QLatin1String("--run-values"))
            runValuesFile = args[i + 1].toStdString();
    }
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // As the editor's main() has it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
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
    // The intro's moving frames and the plain widget's, run by run in turn.
    std::vector<double> frameCpu;
    std::vector<double> frameSwitches;
    std::vector<double> plainCpu;
    std::vector<double> plainSwitches;
    for (int run = 0; run < runs; ++run) {
        Phase intro;
        Phase outro;
        const bool quitted = runOnce(host.path(), intro, outro);
        introErrors.add(intro, kIntroTimeline);
        outroErrors.add(outro, kOutroTimeline);
        Usage plain;
        if (intro.movingFrames > 0) {
            PlainSlide reference;
            reference.show();
            QEventLoop settle; // mapped and first painted
            QTimer::singleShot(300, &settle, &QEventLoop::quit);
            settle.exec();
            plain = reference.slide(intro.movingFrames);
        }
        frameCpu.push_back(intro.moving.cpuMs);
        frameSwitches.push_back(double(intro.moving.switches));
        plainCpu.push_back(plain.cpuMs);
        plainSwitches.push_back(double(plain.switches));
        std::printf("run %2d: %d moving frames: CPU %.2f ms, %ld context switches; plain widget "
                    "%.2f ms, %ld\n",
                    run + 1, intro.movingFrames, intro.moving.cpuMs, intro.moving.switches,
                    plain.cpuMs, plain.switches);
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
        out << "anim.frames.cpu_ms.veltrix " << bench::median(frameCpu) << "\n"
            << "anim.frames.cpu_ms.plain " << bench::median(plainCpu) << "\n"
            << "anim.frames.switches.veltrix " << bench::median(frameSwitches) << "\n"
            << "anim.frames.switches.plain " << bench::median(plainSwitches) << "\n";
    }
    if (!runValuesFile.empty()) {
        std::ofstream out(runValuesFile, std::ios::app);
        const std::pair<const char *, const std::vector<double> *> lines[] = {
            {"anim.frames.cpu_ms.veltrix", &frameCpu},
            {"anim.frames.cpu_ms.plain", &plainCpu},
            {"anim.frames.switches.veltrix", &frameSwitches},
            {"anim.frames.switches.plain", &plainSwitches}};
        for (const auto &[key, values] : lines) {
            out << key;
            for (const double v : *values)
                out << " " << v;
            out << "\n";
        }
    }
    return errors == 0 && introErrors.badRuns == 0 && outroErrors.badRuns == 0 ? 0 : 1;
}
