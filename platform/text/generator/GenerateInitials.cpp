// Build-time tool: derives the pinyin initial of every GB2312 hanzi from the
// Unihan readings (field kMandarin, the most common reading) and writes the
// table that TextInitials and the database functions use.
//
// Usage: sk_generate_initials <Unihan_Readings.txt[.bz2]> <output.cpp>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <optional>

#include "platform/text/Gbk.h"

namespace {

constexpr int kFirstLead = 0xB0;
constexpr int kLastLead = 0xF7;
constexpr int kFirstTrail = 0xA1;
constexpr int kLastTrail = 0xFE;
constexpr int kHanziInGb2312 = 6763;

int fail(const QString& message)
{
    std::fprintf(stderr, "sk_generate_initials: %s\n", qPrintable(message));
    return 1;
}

std::optional<QByteArray> readUnihan(const QString& path)
{
    if (!path.endsWith(QLatin1String(".bz2"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    QProcess bzcat;
    bzcat.start(QStringLiteral("bzcat"), {path});
    if (!bzcat.waitForFinished(120000) || bzcat.exitStatus() != QProcess::NormalExit || bzcat.exitCode() != 0)
        return std::nullopt;
    return bzcat.readAllStandardOutput();
}

// Code point -> first kMandarin reading.
QHash<char32_t, QString> mandarinReadings(const QByteArray& unihan)
{
    QHash<char32_t, QString> readings;
    for (const QByteArray& line : unihan.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() < 3 || fields[1] != "kMandarin" || !fields[0].startsWith("U+"))
            continue;
        bool ok = false;
        const auto codePoint = static_cast<char32_t>(fields[0].mid(2).toUInt(&ok, 16));
        const QString reading = QString::fromUtf8(fields[2]).section(u' ', 0, 0);
        if (ok && !reading.isEmpty())
            readings.insert(codePoint, reading);
    }
    return readings;
}

// The first letter of the syllable's initial (zh, ch, sh give z, c, s), or
// '-' when the syllable starts with a vowel.
char initialLetter(const QString& reading)
{
    const QString plain = reading.normalized(QString::NormalizationForm_D);
    const char first = plain.isEmpty() ? 0 : static_cast<char>(plain.at(0).toLower().toLatin1());
    static const QByteArray initials("bpmfdtnlgkhjqxrzcsyw");
    return first && initials.contains(first) ? first : '-';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: sk_generate_initials <Unihan_Readings.txt[.bz2]> <output.cpp>"));

    const auto unihan = readUnihan(args[1]);
    if (!unihan)
        return fail(QStringLiteral("cannot read %1 (package unicode-data, and bzcat from bzip2)").arg(args[1]));
    const QHash<char32_t, QString> readings = mandarinReadings(*unihan);

    QByteArray rows;
    int hanzi = 0;
    int withoutReading = 0;
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        QByteArray row;
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QList<uint> decoded = FromGbk(QByteArray(bytes, 2)).toUcs4();
            // Unassigned cells at the end of row 0xD7 decode to nothing usable.
            if (decoded.size() != 1 || decoded[0] < 0x4E00 || decoded[0] > 0x9FFF) {
                row.append('-');
                continue;
            }
            ++hanzi;
            const auto reading = readings.constFind(static_cast<char32_t>(decoded[0]));
            if (reading == readings.constEnd()) {
                ++withoutReading;
                row.append('-');
                continue;
            }
            row.append(initialLetter(*reading));
        }
        rows += QByteArrayLiteral("    \"") + row + QByteArrayLiteral("\"  // ")
            + QByteArray::number(lead, 16).toUpper() + '\n';
    }
    if (hanzi != kHanziInGb2312 || withoutReading > 0)
        return fail(QStringLiteral("%1 GB2312 hanzi found, %2 without a kMandarin reading").arg(hanzi).arg(withoutReading));

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(args[2]));
    out.write("// Generated at build time by platform/text/generator/GenerateInitials.cpp\n"
              "// from Unihan_Readings.txt (kMandarin). Do not edit.\n"
              "//\n"
              "// One letter per GB2312 cell of the hanzi area: row = lead byte 0xB0..0xF7,\n"
              "// column = trail byte 0xA1..0xFE; the first letter of the initial of the\n"
              "// character's most common reading, '-' for none.\n"
              "extern const char kGb2312InitialsTable[];\n"
              "const char kGb2312InitialsTable[] =\n");
    out.write(rows);
    out.write("    ;\n");
    return out.commit() ? 0 : fail(QStringLiteral("cannot write %1").arg(args[2]));
}
