// The PBX simulator as a program of its own, for tests that need it in another process, the benchmark and
// demonstrations by hand:
//   child_pbxsim [--port N] [--user NAME --password TEXT] [--language de|en] [--refuse-logon] [--delay MS]
//                [--chunk BYTES] [--control-chars] [--drop-at N] [--page-lines N]
//                [--sync NUMBER=OUTCOME:AFTER]... [--formats FILE] [--upload-fault KIND:N]
//                [--pbx-version CODE] [--board LTG-LTU-SLOT:TYPE:NUMBER:PREFIX]...
//                [--group KIND:NUMBER:MAIN:TYPE:NAME:MEMBERS]... [--name-key NUMBER:KEY:CONTENT]...
// It prints "PORT <n>" when it listens and runs until it is ended. Without --user it takes "admin"/"admin".
#include "simulator/PbxSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

using namespace cordavo::test;

// Everything is configured before Start: the options become an account, faults, a node, a
// language, scripts, groups and name keys, and only then does the simulator listen, so the first
// client already meets the whole set-up. The exit code is 1 for an unknown upload fault or a
// failed Start; otherwise it is that of the event loop. Number texts go through toInt, which turns
// text that is no number into 0 without a message.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on (0: any free one).", "n", "0");
    // The two defaults work separately: --user alone leaves the password at "admin", and
    // --password alone leaves the user at "admin".
    const QCommandLineOption user("user", "User name that may log on.", "name", "admin");
    const QCommandLineOption password("password", "Its password.", "text", "admin");
    const QCommandLineOption language("language", "Command language of the PBX: de, en or both.", "lang",
                                      "both");
    const QCommandLineOption refuse("refuse-logon", "Refuse every log-on.");
    const QCommandLineOption delay("delay", "Pause before each piece of an answer.", "ms", "0");
    const QCommandLineOption chunk("chunk", "Send answers in pieces of this many bytes.", "bytes", "0");
    const QCommandLineOption control("control-chars", "Put control characters into answers.");
    const QCommandLineOption drop("drop-at", "Drop the connection at the n-th command.", "n", "0");
    const QCommandLineOption page("page-lines", "Page answers longer than this.", "n", "0");
    const QCommandLineOption garbage("garbage", "Answer every command with noise.");
    const QCommandLineOption huge("huge-answers", "Put a line of this many bytes into every answer.", "bytes",
                                  "0");
    const QCommandLineOption sync("sync", "Synchronisation script NUMBER=OUTCOME:AFTER.", "script");
    const QCommandLineOption formats("formats", "Answer formats file.", "file");
    const QCommandLineOption uploadFault(
        "upload-fault",
        "Spoil the answer to the N-th read-back command (Exec-Uplo2): cut (ends inside a record), malformed "
        "(a record without its end), unknown-marker (a record no reader knows), error-line (an F23: line), "
        "refused (class 1) or not-possible (class 3).",
        "kind:n");
    const QCommandLineOption pbxVersion("pbx-version", "PBX version code of the node (7 .. 15).", "code",
                                        "12");
    const QCommandLineOption board("board", "A board of the node: LTG-LTU-SLOT:TYPE:NUMBER:PREFIX.", "board");
    const QCommandLineOption group(
        "group",
        "A group the group check regenerates: KIND:NUMBER:MAIN:TYPE:NAME:MEMBERS, such "
        "as NAVAR:5::::3001&&3004 or SA::3010:FAX:Fax:3011&3012.",
        "group");
    const QCommandLineOption nameKey("name-key", "A name key: NUMBER:KEY:CONTENT, such as 4000:1:2x.", "key");
    parser.addOptions({port, user, password, language, refuse, delay, chunk, control, drop, page, garbage,
                       huge, sync, formats, uploadFault, pbxVersion, board, group, nameKey});
    // process ends the program by itself for --help and for an option it does not know, so the
    // code below runs only with options from the list above.
    parser.process(app);

    PbxSimulator sim(parser.value(formats));
    sim.AddAccount(parser.value(user), parser.value(password));
    SimulatorFaults faults;
    faults.refuseLogon = parser.isSet(refuse);
    faults.answerDelayMs = parser.value(delay).toInt();
    faults.chunkSize = parser.value(chunk).toInt();
    faults.controlChars = parser.isSet(control);
    faults.dropAtCommand = parser.value(drop).toInt();
    faults.pageLines = parser.value(page).toInt();
    faults.garbage = parser.isSet(garbage);
    faults.hugeAnswerBytes = parser.value(huge).toInt();
    if (parser.isSet(uploadFault)) {
        static const QMap<QString, UploadFault> kinds{{"cut", UploadFault::CutRecord},
                                                      {"malformed", UploadFault::Malformed},
                                                      {"unknown-marker", UploadFault::UnknownMarker},
                                                      {"error-line", UploadFault::ErrorLine},
                                                      {"refused", UploadFault::Refused},
                                                      {"not-possible", UploadFault::NotPossible}};
        const QString value = parser.value(uploadFault);
        // Checked before the lookup because QMap::value gives a default-constructed kind for an
        // unknown key, which would hide a typing error. The words must match exactly, so "Cut:2"
        // ends the program.
        if (!kinds.contains(value.section(':', 0, 0))) {
            QTextStream(stderr) << "unknown upload fault: " << value << "\n";
            return 1;
        }
        faults.upload = kinds.value(value.section(':', 0, 0));
        // The count starts at 1. "cut:3" strikes the third read-back command; "cut" alone has an
        // empty count, which converts to 0 and is raised to 1.
        faults.uploadAt = qMax(1, value.section(':', 1).toInt());
    }
    sim.SetFaults(faults);
    SimNode node;
    node.version = parser.value(pbxVersion).toInt();
    // "1-2-25:4:5:712" gives LTG 1, LTU 2, slot 25, type 4, number 5 and prefix "712". The
    // defaults for type and number apply only when the field is absent: "1-2-25" gets type 4 and
    // number 1, but "1-2-25::5" has an empty type field, which becomes 0.
    for (const QString& text : parser.values(board)) {
        const QStringList parts = text.split(':');
        const QStringList where = parts.value(0).split('-');
        SimBoard b;
        b.ltg = where.value(0).toInt();
        b.ltu = where.value(1).toInt();
        b.slot = where.value(2).toInt();
        b.type = parts.value(1, "4").toInt();
        b.number = parts.value(2, "1").toInt();
        b.prefix = parts.value(3);
        node.boards << b;
    }
    sim.SetNode(node);
    const QString lang = parser.value(language).toLower();
    // A word other than de or en, a misspelt one included, selects both languages.
    sim.SetLanguage(lang == "de"   ? PbxLanguage::German
                    : lang == "en" ? PbxLanguage::English
                                   : PbxLanguage::Both);
    // "41700=3:1" scripts outcome "3" with a count of 1 for number 41700. Without ":AFTER" the
    // count is 0.
    for (const QString& script : parser.values(sync)) {
        const QString number = script.section('=', 0, 0);
        const QString rest = script.section('=', 1);
        sim.ScriptSync(number, rest.section(':', 0, 0), rest.section(':', 1).toInt());
    }
    // The text is split at every colon, so no field can contain one. Fields left out at the end
    // become empty strings, and only the kind is put into capitals. The closing 0 keeps record
    // lines whole; there is no option for another value.
    for (const QString& text : parser.values(group)) {
        const QStringList parts = text.split(':');
        sim.AddGroup({parts.value(0).toUpper(), parts.value(1), parts.value(2), parts.value(3),
                      parts.value(4), parts.value(5), 0});
    }
    // The content is everything after the second colon, so it may hold colons itself: "4000:1:a:b"
    // sets key 1 to "a:b".
    for (const QString& text : parser.values(nameKey))
        sim.SetNameKey(text.section(':', 0, 0), text.section(':', 1, 1), text.section(':', 2));
    if (!sim.Start(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    // The number comes from the simulator, not from the option, because with port 0 the system
    // picks one. Qt::endl flushes, so a parent process reading through a pipe gets the line before
    // the event loop starts.
    QTextStream(stdout) << "PORT " << sim.Port() << Qt::endl;
    return app.exec();
}
