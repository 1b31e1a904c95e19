// A real TFrmMain, offscreen: one LoadProfile with its whole refresh, stepping through 1,000
// profiles (the handler alone, and the handler with the paints it causes), and FindProfiles
// over folders of 10, 1,000 and 100,000 files, most of them not profiles.

#include "bench/BenchFixtures.h"
#include "bench/BenchWindow.h"
#include "toolkit/Application.h"
#include "window/UnitMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QFont>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Counts the paint events of a widget and its children.
class PaintCounter : public QObject
{
public:
    using QObject::QObject;
    quint64 paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int errorCount = 0;

// A window over <host>/PlayerProfiles, the folder the game's install path names.
struct Fixture
{
    std::unique_ptr<bench::ScratchFolder> host;
    std::unique_ptr<WindowProbe> window;
};
std::vector<Fixture> fixtures;

// A shown window over 1,000 profiles, its intro run to the end by calling the tick handler.
WindowProbe &steppingWindow(PaintCounter *&counter)
{
    static WindowProbe *window = nullptr;
    static PaintCounter *paints = nullptr;
    if (!window) {
        Fixture f;
        f.host = std::make_unique<bench::ScratchFolder>("bench-step");
        bench::writeProfiles(f.host->path() / "PlayerProfiles", 1000);
        f.window = std::make_unique<WindowProbe>(bench::servicesFor(f.host->path()));
        window = f.window.get();
        window->show();
        while (window->searching()) // the start-up search runs on its own thread
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        for (int tick = 0; tick < 20 && !window->PnlEditor->isVisible(); ++tick)
            window->TmrIntro->onTimer(window->TmrIntro);
        QCoreApplication::processEvents();
        paints = new PaintCounter(window);
        for (QWidget *w : window->findChildren<QWidget *>())
            w->installEventFilter(paints);
        window->installEventFilter(paints);
        fixtures.push_back(std::move(f));
    }
    counter = paints;
    return *window;
}

// One step to the neighbouring profile, back and forth through the whole list.
void step(WindowProbe &window)
{
    static bool down = false;
    if (window.CurrentProfile + 1 >= window.ProfileList->size())
        down = true;
    else if (window.CurrentProfile == 0)
        down = false;
    toolkit::SpeedButton *arrow = down ? window.SpdBtnNameL : window.SpdBtnNameR;
    arrow->onClick(arrow);
}

bool ready(benchmark::State &state, const WindowProbe &window)
{
    if (!window.PnlEditor->isVisible() || !window.ProfileList ||
        window.ProfileList->size() != 1000) {
        state.SkipWithError("the window did not come up with 1,000 profiles and its panel shown");
        return false;
    }
    return true;
}

void BM_LoadProfileStep(benchmark::State &state)
{
    PaintCounter *paints = nullptr;
    WindowProbe &window = steppingWindow(paints);
    if (!ready(state, window))
        return;
    const int errorsBefore = errorCount;
    for (auto _ : state)
        step(window);
    QCoreApplication::processEvents(); // the paints this run left pending, outside the timing
    if (errorCount != errorsBefore)
        state.SkipWithError("a step reported an error");
}
BENCHMARK(BM_LoadProfileStep)->Unit(benchmark::kMicrosecond);

// The step as the user sees it: the handler, then the paints of the controls it changed.
void BM_LoadProfileStepPainted(benchmark::State &state)
{
    PaintCounter *paints = nullptr;
    WindowProbe &window = steppingWindow(paints);
    if (!ready(state, window))
        return;
    const int errorsBefore = errorCount;
    const quint64 paintsBefore = paints->paints;
    for (auto _ : state) {
        step(window);
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_step"] =
        double(paints->paints - paintsBefore) / double(state.iterations());
    if (errorCount != errorsBefore)
        state.SkipWithError("a step reported an error");
}
BENCHMARK(BM_LoadProfileStepPainted)->Unit(benchmark::kMicrosecond);

// FindProfiles as FormShow runs it: the registry look-up (answered at once here), a new list
// and the scan of a folder of `count` files.
void BM_FindProfiles(benchmark::State &state)
{
    static std::map<std::int64_t, WindowProbe *> windows;
    WindowProbe *&window = windows[state.range(0)];
    if (!window) {
        Fixture f;
        f.host = std::make_unique<bench::ScratchFolder>("bench-find");
        bench::fillScanFolder(f.host->path() / "PlayerProfiles", std::size_t(state.range(0)));
        f.window = std::make_unique<WindowProbe>(bench::servicesFor(f.host->path()));
        window = f.window.get();
        fixtures.push_back(std::move(f));
    }
    // FindProfiles also restores the web address from its scrambled form, which a program
    // does once; run again, it would work on the restored text and lengthen it. So each run
    // here starts from the scrambled form.
    static std::map<std::int64_t, QString> scrambled;
    if (!scrambled.count(state.range(0)))
        scrambled[state.range(0)] = window->WebAddress;
    const QString start = scrambled[state.range(0)];
    for (auto _ : state) {
        window->WebAddress = start;
        window->FindProfiles();
        benchmark::DoNotOptimize(window->ProfileList->data());
    }
    state.counters["profiles"] = double(window->ProfileList->size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FindProfiles)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Building the window (every control, picture, glyph and mask, then FormCreate), the part of
// the start-up that is the editor's own, in a process that has made windows before.
void BM_CreateWindow(benchmark::State &state)
{
    auto *app = toolkit::Application::instance();
    for (auto _ : state) {
        TFrmMain window(bench::servicesFor("/nonexistent"));
        benchmark::DoNotOptimize(&window);
        app->onHint = nullptr; // it would point into the window gone
    }
}
BENCHMARK(BM_CreateWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication qtApp(argc, argv);
    // As the program does, so that the captions are drawn with the same font.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    toolkit::Application app;
    app.setErrorReporter([](const QString &message) {
        ++errorCount;
        std::fprintf(stderr, "error: %s\n", message.toUtf8().constData());
    });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    app.onHint = nullptr; // it points into the last window made
    fixtures.clear();
    return 0;
}
