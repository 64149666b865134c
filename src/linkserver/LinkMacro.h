#pragma once
#include <QFile>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace cordavo::linkserver {

class LinkSession;

// A macro file the link server runs against the PBX by itself, one line per turn of the event loop, so the
// program that started it goes on (and may wait for the end marker). Lines are sent as they stand, except:
//   // ...                          a comment
//   @define <handle> <name> = "<text>"  defines %name (in the quotes '\' escapes '\' and '"')
//   FOPEN <handle> "<path>"          creates the file (%name expanded); only the end-marker file of the
//                                    working directory may be created
//   FCLOSE <handle>                  closes it
// A directive that breaks these rules ends the macro; so does a session that went away.
class LinkMacroRun : public QObject {
    Q_OBJECT
public:
    LinkMacroRun(LinkSession* session, QStringList lines, std::function<void()> finished);
    ~LinkMacroRun() override;

    // The path of a "MACRO <path>" line's argument (plain or quoted); empty when malformed.
    static QString ParsePathArgument(const QString& argument);
    // May a macro create this file?
    static bool IsAllowedMacroFile(const QString& path);

    void Start();
    bool IsRunning() const { return running_; }
    QString Error() const { return error_; }
    QStringList Output() const { return output_; }
    // The lines sent so far, in the order of Output().
    QStringList Sent() const { return sent_; }

private:
    void step();
    bool directive(const QString& line);
    void finish(const QString& error = QString());
    QString expand(const QString& text) const;

    LinkSession* session_;
    QStringList lines_;
    int next_ = 0;
    bool running_ = false;
    QString error_;
    QStringList output_;
    QStringList sent_;
    QHash<QString, QString> names_;
    QHash<QString, std::shared_ptr<QFile>> files_;
    std::function<void()> finished_;
};

} // namespace cordavo::linkserver
