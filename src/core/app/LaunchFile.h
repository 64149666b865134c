#pragma once
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

namespace cordavo {

// The launch file Launch.xml through which one build hands a node to another build: root LAUNCH_CORDAVO with
// the database names, the writer's window position, NO_POPUPS and one COMMAND (NAME and its ARGUMENTs).
// Other builds read the file, so the element and attribute names, their order and the CR text nodes between
// the elements are fixed.
class TLaunchXMLFile {
public:
    TLaunchXMLFile() = default;

    void SetDatabaseName(const QString& text) { DatabaseName = text; }
    void SetNetDatabaseName(const QString& text) { NetDatabaseName = text; }
    void SetMainFormPosition(const QString& text) { MainFormPosition = text; }
    void SetCommandName(const QString& text) { CommandName = text; }
    void AddArgument(const QString& name, const QString& value);

    // Builds the document from the fields and writes it whole (a failed write leaves an existing file as it
    // was). A name without a folder is taken relative to bareNameFolder (the program folder, with its '/').
    // False on a write error.
    bool SaveToFile(const QString& fileName, const QString& bareNameFolder = QString());
    // Loads the document and fills every field; a file that is missing or no XML gives empty fields and
    // false. LoadState() tells which.
    bool LoadFromFile(const QString& fileName);
    enum class Load { NotLoaded, Loaded, Missing, Unreadable, Malformed };
    // Outcome of the last LoadFromFile; XML whose root is not LAUNCH_CORDAVO counts as malformed too.
    Load LoadState() const { return LoadState_; }

    void GetDatabaseName(QString& text) const { text = DatabaseName; }
    void GetNetDatabaseName(QString& text) const { text = NetDatabaseName; }
    void GetMainFormPosition(QString& text) const { text = MainFormPosition; }
    void GetCommandName(QString& text) const { text = CommandName; }
    // The value of the first argument named exactly name; empty when there is none.
    void GetArgument(const QString& name, QString& value) const;

    const QStringList& GetArgumentNames() const { return ArgumentNames; }
    const QStringList& GetArgumentValues() const { return ArgumentValues; }
    // The bytes SaveToFile writes for the current document.
    QByteArray Serialize() const;

    // Text of the first element of that name below the root (any depth), through StripQuotes.
    void GetElementText(const QString& elementName, QString& text) const;
    // Removes one trailing, then one leading double quote.
    static void StripQuotes(const QString& text, QString& result);

private:
    void BuildDocument();
    void ReadCommandName();
    void ReadArguments();
    QDomElement firstCommand() const;

    QDomDocument Document;
    QDomElement Root;
    QString DatabaseName;
    QString NetDatabaseName;
    QString MainFormPosition;
    QString CommandName;
    QStringList ArgumentNames;
    QStringList ArgumentValues;
    QString NoPopups; // no writer sets it; read but not consulted
    Load LoadState_ = Load::NotLoaded;
};

// The command-line parameter after the first one equal to switchName (exact comparison); empty when there is
// none or it is the last one. arguments: the parameters without the program name.
void GetSwitchValue(const QStringList& arguments, const QString& switchName, QString& value);
// The same on the running program's own command line.
void GetSwitchValue(const QString& switchName, QString& value);

} // namespace cordavo
