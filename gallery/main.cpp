// gallery <folder>: draws every registered window of the program, opened
// with the demo company as the person who would open it, into one PNG per
// window in <folder>, and writes <folder>/index.html listing them with the
// layout faults found in each.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

#include "gallery/DemoProgram.h"
#include "gallery/LayoutCheck.h"
#include "gallery/WindowTour.h"
#include "platform/db/LocalTimeZone.h"
#include "platform/testing/OffscreenScreen.h"
#include "platform/ui/StandardTranslations.h"
#include "platform/ui/Window.h"

namespace {

// Copies of all the index prints about one window, so that writeIndex needs no window once the
// tour is over.
struct Picture {
    QString name;
    QString className;
    QString title;
    QString file;
    QSize size;
    QStringList faults;
};

// The padded index keeps the files in tour order when sorted by name, and apart when two names
// become equal after the replacement. Chinese characters count as letters and stay: 7 and "入库 单"
// give "007-入库_单.png".
QString fileNameFor(int index, const QString& name)
{
    QString safe = name;
    for (QChar& c : safe)
        if (!c.isLetterOrNumber())
            c = u'_';
    return QStringLiteral("%1-%2.png").arg(index, 3, 10, QChar(u'0')).arg(safe);
}

bool writeIndex(const QDir& folder, const QList<Picture>& pictures, const QStringList& nothingShown)
{
    QFile file(folder.filePath(QStringLiteral("index.html")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>窗口一览</title>"
           "<style>body{font-family:sans-serif} figure{display:inline-block;vertical-align:top;margin:8px;"
           "border:1px solid #ccc;padding:4px} img{max-width:720px} .fault{color:#b00}</style></head><body>\n";
    out << "<h1>窗口一览 (" << pictures.size() << ")</h1>\n";
    // Names, titles and faults may hold markup characters and are escaped; the file name needs no
    // escaping, as fileNameFor replaces whatever is not a letter or number.
    for (const Picture& p : pictures) {
        out << "<figure><a href=\"" << p.file << "\"><img src=\"" << p.file << "\"></a><figcaption><b>"
            << p.name.toHtmlEscaped() << "</b> " << p.className.toHtmlEscaped() << " “" << p.title.toHtmlEscaped()
            << "” " << p.size.width() << "×" << p.size.height();
        for (const QString& fault : p.faults)
            out << "<div class=\"fault\">" << fault.toHtmlEscaped() << "</div>";
        out << "</figcaption></figure>\n";
    }
    if (!nothingShown.isEmpty()) {
        out << "<h2>Registered names that showed no window</h2><ul>";
        for (const QString& name : nothingShown)
            out << "<li>" << name.toHtmlEscaped() << "</li>";
        out << "</ul>\n";
    }
    out << "</body></html>\n";
    return out.status() == QTextStream::Ok;
}

} // namespace

// Exits with 1 when the folder, the demo company, a picture or the index fails; layout faults and
// names without a window are reported but still exit with 0.
int main(int argc, char** argv)
{
    KeepLocalTimeZoneLoaded();
    // Without a screen the windows are drawn on the smallest one they are laid out for.
    OffscreenScreen screen(RequestedTestScreen());
    // This has to come before QApplication, whose constructor loads the platform plugin. A failure
    // is only reported, and the run goes on.
    if (!screen.use())
        std::fprintf(stderr, "gallery: the offscreen screen's configuration could not be written\n");
    QApplication app(argc, argv);
    LoadChineseStandardTexts();
    const QStringList args = QApplication::arguments();
    // QApplication has already removed the options it knows, such as -platform, so the first
    // argument left is the folder.
    const QDir folder(args.value(1, QStringLiteral("gallery")));
    // mkpath also succeeds on an existing folder, and nothing empties it: pictures of an earlier
    // run stay unless a new one has the same name.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }

    DemoProgram program(QCoreApplication::applicationDirPath());
    if (!program.ok()) {
        std::fprintf(stderr, "gallery: the demo company could not be made: %s\n", qPrintable(program.error()));
        return 1;
    }
    QList<Picture> pictures;
    bool written = true;
    const QStringList nothingShown = TourRegisteredWindows(program, [&](const QString& name, QWidget& window) {
        Picture p;
        p.name = name;
        auto* w = qobject_cast<Window*>(&window);
        p.className = w ? w->className() : QString::fromLatin1(window.metaObject()->className());
        p.title = window.windowTitle();
        p.size = window.size();
        p.faults = LayoutFaults(window);
        // The list grows only at the end of this callback, so numbering starts at 001. When name
        // and class differ both are used, and fileNameFor turns the hyphen between them into an
        // underscore: "A" of class "B" in fourth place becomes "004-A_B.png".
        p.file = fileNameFor(int(pictures.size()) + 1, p.className == name ? name : name + u'-' + p.className);
        // The save stands left of && so that it runs even after an earlier picture failed; the
        // other way round, one failure would skip all later files.
        written = window.grab().save(folder.filePath(p.file), "PNG") && written;
        pictures << p;
    });
    written = writeIndex(folder, pictures, nothingShown) && written;
    // Counts windows, not faults: a window with three faults adds 1.
    qsizetype faulty = 0;
    for (const Picture& p : pictures)
        faulty += p.faults.isEmpty() ? 0 : 1;
    std::printf("gallery: %lld windows drawn into %s (%lld with layout faults); %lld names showed no window\n",
                static_cast<long long>(pictures.size()), qPrintable(QDir(folder).absolutePath()),
                static_cast<long long>(faulty), static_cast<long long>(nothingShown.size()));
    if (!written) {
        std::fprintf(stderr, "gallery: a picture or the index could not be written\n");
        return 1;
    }
    return 0;
}
