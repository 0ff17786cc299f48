// Build tool: codes the plain item list into init.dat.
//   initdat-generator <plain.xml> <init.dat> <mask>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include "core/MaskedText.h"
#include "platform/text/GbkXml.h"

namespace {

// Gathers the element's direct text into one coded node at the front, then does the same for each
// child element. In <a>x<b>y</b>z</a> the text "xz" is coded ahead of <b>, and y is coded by the
// recursive call.
void encodeElement(QDomElement element, int mask)
{
    QString own;
    for (QDomNode n = element.firstChild(); !n.isNull();) {
        // Must be fetched before the removal below, since a removed node no longer leads to its
        // former sibling.
        const QDomNode next = n.nextSibling();
        if (n.isText()) {
            own += n.toText().data();
            element.removeChild(n);
        }
        n = next;
    }
    // Elements without text of their own get a node too, holding the coded form of an empty
    // string.
    element.insertBefore(element.ownerDocument().createTextNode(EncodeMaskedText(own.trimmed(), mask)),
                         element.firstChild());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        encodeElement(child, mask);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: initdat-generator <plain.xml> <init.dat> <mask>\n";
        return 2;
    }
    QFile source(args[1]);
    QDomDocument document;
    if (!source.open(QIODevice::ReadOnly) || !document.setContent(&source)) {
        err << "cannot read " << args[1] << "\n";
        return 1;
    }
    bool ok = false;
    // Base 0 accepts C notation: 0x1F is read as 31, 017 as 15.
    const int mask = args[3].toInt(&ok, 0);
    if (!ok) {
        err << "mask is no number: " << args[3] << "\n";
        return 2;
    }
    encodeElement(document.documentElement(), mask);
    if (!SaveGbkXml(args[2], document)) {
        err << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
