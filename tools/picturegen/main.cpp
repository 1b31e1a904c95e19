// Draws every picture of the program and writes the files under resources/pictures:
//   picturegen OUTPUT_FOLDER [--contact-sheet SHEET.png] [--icons ICON_FOLDER]
// The output is the same byte for byte on every run and every machine.

#include "Catalogue.h"
#include "ContactSheet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

using namespace picturegen;

// Parses the command line, builds the pictures in memory, saves the contact sheet if asked for,
// checks the pictures and only then fills the output folders. Errors that main detects, and
// standard exceptions from the drawing and writing steps, end in one line on stderr and exit
// status 1.
static int fail(const QString &message)
{
    std::fprintf(stderr, "picturegen: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the pictures, cursor and icon."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Folder to write the pictures into."));
    const QCommandLineOption sheetOption(
        QStringLiteral("contact-sheet"),
        QStringLiteral("Also write all pictures, enlarged, to <png>."), QStringLiteral("png"));
    parser.addOption(sheetOption);
    const QCommandLineOption iconsOption(
        QStringLiteral("icons"),
        QStringLiteral("Also write the program icon for the icon theme into <folder>."),
        QStringLiteral("folder"));
    parser.addOption(iconsOption);
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one output folder (see --help)"));

    const QString folder = parser.positionalArguments().constFirst();
    try {
        const std::vector<NamedPicture> pictures = allPictures();
        // Comes before the check, so the sheet is written even when a problem found below stops
        // everything else.
        if (parser.isSet(sheetOption)) {
            const QString sheetPath = parser.value(sheetOption);
            if (!contactSheet(pictures).save(sheetPath, "PNG"))
                return fail(QStringLiteral("cannot write the contact sheet %1").arg(sheetPath));
        }
        const std::vector<std::string> found = problems(pictures);
        // Prints the whole list before giving up, so one run shows all the problems found.
        for (const std::string &problem : found)
            std::fprintf(stderr, "picturegen: %s\n", problem.c_str());
        if (!found.empty())
            return fail(QStringLiteral("nothing written"));
        // Both file lists are complete before the first write, so an exception while building them
        // leaves the output folders untouched.
        std::vector<std::pair<QString, std::vector<OutputFile>>> outputs{
            {folder, allFiles(pictures)}};
        if (parser.isSet(iconsOption))
            outputs.emplace_back(parser.value(iconsOption), themeIconFiles(pictures));
        for (const auto &[dir, files] : outputs) {
            // Also creates missing parent folders, and succeeds if the folder already exists.
            if (!QDir().mkpath(dir))
                return fail(QStringLiteral("cannot create the folder %1").arg(dir));
            for (const OutputFile &f : files) {
                // QSaveFile replaces the target only on commit, so a failed or short write keeps
                // the old file; files committed earlier in the loop stay.
                QSaveFile out(QDir(dir).filePath(f.name));
                if (!out.open(QIODevice::WriteOnly) || out.write(f.bytes) != f.bytes.size() ||
                    !out.commit())
                    return fail(QStringLiteral("cannot write %1: %2")
                                    .arg(out.fileName(), out.errorString()));
            }
        }
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
