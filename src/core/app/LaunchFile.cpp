/*
 * Writes and reads the XML launch file and looks up command-line switches. Saving goes from the
 * fields to a fresh DOM document, which writeNode turns into text by hand; loading parses a file
 * into the document and fills the same fields from it. The document is therefore only a stage
 * between fields and file: a field changed after a load reaches Serialize only once SaveToFile has
 * rebuilt the document.
 */
#include "core/app/LaunchFile.h"

#include "platform/files/Paths.h"

#include <QCoreApplication>
#include <QDomNamedNodeMap>
#include <QDomText>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cordavo {

namespace {

const QString kCr = QStringLiteral("\r");

// The DOM library keeps attributes unordered and writes CR as a character reference; the readers of other
// builds expect Name before Value and bare CR text nodes, so the document is written here.
QString escaped(const QString& text, bool attribute) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            // A double quote would end an attribute value but is harmless in element text, so it
            // is escaped only in attributes.
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // Line ends inside values would be normalised away by any reader.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends the node and everything below it, depth first. Nodes that are neither text nor elements,
// such as XML comments, are left out.
void writeNode(const QDomNode& node, QString& out) {
    if (node.isText()) {
        const QString text = node.toText().data();
        // A text of exactly one CR is a separator and stays bare; a CR within longer text goes
        // through escaped and becomes a character reference.
        out += text == kCr ? kCr : escaped(text, false);
        return;
    }
    if (!node.isElement()) return;
    const QDomElement e = node.toElement();
    out += '<' + e.tagName();
    // Name and Value first, in this order; anything else after them by name.
    QStringList names;
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // The attributes B, Value, A and Name come out as Name, Value, A, B, so the output does not
    // depend on the order the DOM map gives.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        auto rank = [](const QString& n) { return n == "Name" ? 0 : n == "Value" ? 1 : 2; };
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    for (const QString& name : names)
        out += ' ' + name + "=\"" + escaped(e.attribute(name), true) + '"';
    // Only an element without any child node takes the short form; one holding an empty text node,
    // as BuildDocument makes for an unset field, gets a start and an end tag.
    if (!e.hasChildNodes()) {
        out += "/>";
        return;
    }
    out += '>';
    for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(child, out);
    out += "</" + e.tagName() + '>';
}

} // namespace

// The two lists are parallel: a name and its value share one index, so they must grow together.
// Duplicate names are kept, and GetArgument finds the first.
void TLaunchXMLFile::AddArgument(const QString& name, const QString& value) {
    ArgumentNames << name;
    ArgumentValues << value;
}

void TLaunchXMLFile::GetArgument(const QString& name, QString& value) const {
    const qsizetype i = ArgumentNames.indexOf(name);
    value = i >= 0 ? ArgumentValues.value(i) : QString();
}

// Starts from an empty document each time, so repeated saves do not pile up elements and nothing
// of a loaded document is carried over except through the fields.
void TLaunchXMLFile::BuildDocument() {
    Document = QDomDocument();
    Root = Document.createElement("LAUNCH_CORDAVO");
    Document.appendChild(Root);
    Root.appendChild(Document.createTextNode(kCr));
    // Each element is followed by its CR separator, which keeps the fixed layout in one place.
    auto textElement = [this](const char* name, const QString& text) {
        QDomElement e = Document.createElement(QString::fromLatin1(name));
        e.appendChild(Document.createTextNode(text));
        Root.appendChild(e);
        Root.appendChild(Document.createTextNode(kCr));
    };
    textElement("DATABASENAME", DatabaseName);
    textElement("NETDATABASENAME", NetDatabaseName);
    textElement("MAINFORMPOSITION", MainFormPosition);
    textElement("NO_POPUPS", NoPopups);

    QDomElement command = Document.createElement("COMMAND");
    Root.appendChild(command);
    Root.appendChild(Document.createTextNode(kCr));
    command.appendChild(Document.createTextNode(kCr));
    QDomElement name = Document.createElement("NAME");
    name.appendChild(Document.createTextNode(CommandName));
    command.appendChild(name);
    command.appendChild(Document.createTextNode(kCr));
    for (qsizetype i = 0; i < ArgumentNames.size(); ++i) {
        QDomElement argument = Document.createElement("ARGUMENT");
        argument.setAttribute("Name", ArgumentNames[i]);
        argument.setAttribute("Value", ArgumentValues.value(i));
        command.appendChild(argument);
        command.appendChild(Document.createTextNode(kCr));
    }
}

QByteArray TLaunchXMLFile::Serialize() const {
    QString out;
    for (QDomNode n = Document.firstChild(); !n.isNull(); n = n.nextSibling())
        writeNode(n, out);
    return out.toUtf8();
}

bool TLaunchXMLFile::SaveToFile(const QString& fileName, const QString& bareNameFolder) {
    QString path = fileName;
    // A name such as Launch.xml is joined directly to the folder, without adding a slash; a name
    // containing either kind of slash is used as it stands.
    if (!path.contains('/') && !path.contains('\\')) path = bareNameFolder + path;
    BuildDocument();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The result need not be tested here: QSaveFile remembers a failed write, and commit then
    // returns false and leaves the target alone.
    file.write(Serialize());
    return file.commit();
}

bool TLaunchXMLFile::LoadFromFile(const QString& fileName) {
    Document = QDomDocument();
    QFile file(fileName);
    // The tests run in this order because each needs the one before: the file must exist to be
    // opened, and be open to be parsed.
    if (!QFileInfo(fileName).isFile())
        LoadState_ = Load::Missing;
    else if (!file.open(QIODevice::ReadOnly))
        LoadState_ = Load::Unreadable;
    else if (!Document.setContent(&file) || Document.documentElement().tagName() != "LAUNCH_CORDAVO")
        LoadState_ = Load::Malformed;
    else
        LoadState_ = Load::Loaded;
    const bool loaded = LoadState_ == Load::Loaded;
    // XML with a foreign root has been parsed by now and must be dropped. With a null root the
    // calls below clear every field, so no value of an earlier load survives.
    if (!loaded) Document = QDomDocument();
    Root = Document.documentElement();
    GetElementText("DATABASENAME", DatabaseName);
    GetElementText("NETDATABASENAME", NetDatabaseName);
    GetElementText("MAINFORMPOSITION", MainFormPosition);
    GetElementText("NO_POPUPS", NoPopups);
    ReadCommandName();
    ReadArguments();
    return loaded;
}

void TLaunchXMLFile::GetElementText(const QString& elementName, QString& text) const {
    text.clear();
    if (Root.isNull()) return;
    // Takes the first match in document order and only its first child, so an element that begins
    // with another element gives an empty text.
    const QDomNode first = Root.elementsByTagName(elementName).item(0);
    if (first.isNull() || !first.hasChildNodes()) return;
    StripQuotes(first.firstChild().nodeValue(), text);
}

// Gives a null element when there is no root or no COMMAND; searching that for children gives null
// again, so callers need no check of their own.
QDomElement TLaunchXMLFile::firstCommand() const {
    return Root.isNull() ? QDomElement() : Root.elementsByTagName("COMMAND").item(0).toElement();
}

void TLaunchXMLFile::ReadCommandName() {
    CommandName.clear();
    const QDomElement name = firstCommand().firstChildElement("NAME");
    if (!name.isNull()) StripQuotes(name.firstChild().nodeValue(), CommandName);
}

void TLaunchXMLFile::ReadArguments() {
    // AddArgument only appends, so the arguments of an earlier load have to go first.
    ArgumentNames.clear();
    ArgumentValues.clear();
    for (QDomElement a = firstCommand().firstChildElement("ARGUMENT"); !a.isNull();
         a = a.nextSiblingElement("ARGUMENT")) {
        QString name, value;
        // A missing attribute reads as empty and is still added, which keeps the lists aligned.
        StripQuotes(a.attribute("Name"), name);
        StripQuotes(a.attribute("Value"), value);
        AddArgument(name, value);
    }
}

void TLaunchXMLFile::StripQuotes(const QString& text, QString& result) {
    result = text;
    // One quote goes from each end, so a doubly quoted word keeps its inner pair. A lone quote is
    // chopped here, and the next test then sees an empty string.
    if (result.endsWith('"')) result.chop(1);
    if (result.startsWith('"')) result.remove(0, 1);
}

void GetSwitchValue(const QStringList& arguments, const QString& switchName, QString& value) {
    const qsizetype i = arguments.indexOf(switchName);
    // A switch at index 0 yields the parameter at index 1, even if that is itself a switch; an
    // index past the end gives an empty string.
    value = i >= 0 ? arguments.value(i + 1) : QString();
}

void GetSwitchValue(const QString& switchName, QString& value) {
    // The first entry is the program's name and is skipped, so it cannot match a switch.
    GetSwitchValue(QCoreApplication::arguments().mid(1), switchName, value);
}

} // namespace cordavo
