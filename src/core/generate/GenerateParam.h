#pragma once
#include "core/base/Feedback.h"
#include "core/generate/EnterVarPrompt.h"
#include "core/generate/GenerationSwitches.h"
#include "core/generate/OutputMirrors.h"
#include "core/generate/ParamTable.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cordavo {

class RecordSet;
class Query;
struct KeptValue;

// A failed read, write or close of the engine's input or output file (or a read of a file that is not open).
class TextFileError : public std::runtime_error {
public:
    TextFileError(int code, const QString& fileName);
    int Code() const { return code_; }
    QString FileName() const { return fileName_; }

private:
    int code_;
    QString fileName_;
};

struct TNameValueMapping {
    QString Name;
    qint32 Value = 0;
};

// Who is generating (TGenResourcen::Context). Codes 0 and 1 generate a whole node, the others edit.
enum GenerateContext : quint8 {
    ContextGeneration = 0, // the main window's first, delta and direct batches
    ContextNetwork = 1,    // the network generation
    ContextSubscriber = 2, // subscriber editing and the dummy subscribers (every OpenResources caller)
    ContextDeleteOrUpgrade = 4,
    ContextBoardEditor = 5,
    ContextEnvironment = 6,
};

// What a generation reads: the node's tables (the caller's, unless OpenResources made them) and the current
// board, port, numbers, versions and language. A plain record: copying it copies references to the tables.
struct TGenResourcen {
    RecordSet* TableKRMB = nullptr;    // current record = current board
    RecordSet* TableGlobal = nullptr;  // the one GLOBAL record
    RecordSet* TableUser = nullptr;    // current record = current subscriber unless QueryUser is active
    RecordSet* TableBS = nullptr;      // current record = current base station
    RecordSet* TableBRQNode = nullptr; // may be null
    Query* QueryUser = nullptr;        // when open, its current row is the current subscriber
    // Set while TableUser is read only when first used (a large node's subscribers are read once less when
    // no template needs the table); whoever reads TableUser's rows asks through SubscriberTable().
    std::function<void()> OpenTableUser;
    RecordSet* SubscriberTable();
    // The same for TableBS (a delta reads only its changed stations): read through BaseStationTable().
    std::function<void()> OpenTableBS;
    RecordSet* BaseStationTable();
    // The same for TableBRQNode and TableStat (a delta seldom needs either): read through NodeTable() and
    // StatTable().
    std::function<void()> OpenTableBRQNode;
    RecordSet* NodeTable();
    std::function<void()> OpenTableStat;
    RecordSet* StatTable();
    qint32 Port = 0;         // current port of the current board (0..215)
    qint32 NextFreePort = 0; // the port of the placeholders ending in L
    qint32 PortFrom = 0;
    qint32 PortTo = 0;
    quint8 QmxVersion = 0;
    quint8 Context = ContextGeneration;
    qint32 SourceQmxVersion = 0;
    qint32 TargetQmxVersion = 0;
    qint32 SourcePexonVersion = 0;
    qint32 TargetPexonVersion = 0;
    quint8 AmoLanguage = 0; // 0 German, 1 English
    QString MasterNumber;
    QString Number;
    QString OldNumber;
    QString BaseNumber;
    qint32 DataLinkNumber = 0;
    qint32 CosRemapOverride = 0; // 0 lets a single-board node use the subscriber's own classes of service
    QString TracerPort;
    QString TracerNumberLength;
    QString TracerNumber;
    std::array<QString, 12> TracerRows; // tracer row n (1..12) is TracerRows[n - 1], 22 characters
    RecordSet* TableStat = nullptr;
    RecordSet* TableTraceGlobal = nullptr;
    RecordSet* TableTraceFilter = nullptr;
    RecordSet* TableStopFilter = nullptr;
    RecordSet* TableTraceStatus = nullptr;
    qint32 TracePosition = 0;
    std::array<TNameValueMapping, 3> StatusTypeCodes;
    // A skipped master port is being filled: no subscriber row belongs to it, so the subscriber's number is
    // Number and its port is Port.
    bool FreeMasterPort = false;
    // The node generated uses the overlapping (virtual) numbering plan.
    bool VirtualNumbering = false;
    // The program's switches and batch mode, as whoever made the generator handed them in.
    GenerationSwitches Switches;
};

// The object through which every command batch is written: fill Res, select the node's template set
// (Templates), open the output, then expand templates and write lines, close the output.
//
//   TGenerateParam gen;
//   gen.Res.TableGlobal = &global; ...; gen.Res.Context = ContextGeneration;
//   gen.Templates = NodeTemplateSet(global);
//   gen.SetOutputFile(dir + "first.amo");
//   if (!gen.OpenFile(1)) return;
//   gen.ProcessTemplate(TplBase);
//   gen.CloseFile(1);
//
// Batches and templates are written with CR LF and read with CR LF or LF. New output files are readable by
// the owner only: batches carry PINs.
class TGenerateParam {
public:
    TGenerateParam();
    ~TGenerateParam();
    TGenerateParam(const TGenerateParam&) = delete;
    TGenerateParam& operator=(const TGenerateParam&) = delete;

    TParams Params;         // this object's copy of the placeholder table
    QStringList ParamNames; // the names of the program's table in table order (255, in cordavo3 251)
    // Asks for the placeholders the table does not know, through the prompt the caller set (none: empty).
    TFormEnterVar EnterVarForm;
    QString InputName;
    QString OutputName;
    bool InputEof = true;
    bool OutputEof = true;
    TGenResourcen Res;
    // The node's template set: ProcessTemplate reads template k from Templates.File(k, Res.VirtualNumbering).
    TemplateSet Templates;
    bool Delta = true;       // a delta generation; a first generation sets it false
    bool NetworkRun = false; // set by the network generation
    // The two lowest board numbers per node folder, found once per batch (emptied when an output is opened).
    QHash<QString, std::pair<int, int>> LowestBoards;

    void LoadParamTable();
    // The program whose placeholder table and value rules this generator follows: the running one unless
    // set otherwise (which loads the table again).
    const BuildProfile& Profile() const { return *profile_; }
    void SetProfile(const BuildProfile& profile);
    // The row of a placeholder name in this generator's table; -1 for a name it lacks.
    int ParamRow(const QString& name) const;

    // Where the generator tells what went wrong with its files: the Feedback of whoever runs it. Unset, it is
    // kept in the generator's own, which nobody is shown.
    void SetFeedback(Feedback* fb) { fb_ = fb; }
    Feedback& Fb() { return fb_ ? *fb_ : ownFb_; }

    // While held (one batch being written), a template is checked against its file on its first use only:
    // the files do not change under a running generation, and a stat per use is most of a small template's
    // cost. Holding again checks every template once more.
    void HoldTemplates(bool hold);
    // The first line of a template file without its line end (as written, placeholders unexpanded); while
    // the templates are held the file is read once. False when it cannot be read.
    bool TemplateFirstLine(const QString& path, QString& line);

    // --- Files: which 0 is the input, 1 the output; other values do nothing ---
    void SetInputFile(const QString& name);
    void SetOutputFile(const QString& name);
    void SetFiles(const QString& inputName, const QString& outputName);
    // 0 opens the input for reading, 1 creates or empties the output. A failure is told (Fb) and tried once
    // more; false when the file could not be opened.
    bool OpenFile(int which);
    // Opens the file for appending (the input: created when missing and read from its start); a missing file
    // is created. Same failure handling as OpenFile.
    bool OpenForAppend(int which);
    // Closes the file when its name is set; a failing close raises TextFileError.
    void CloseFile(int which);
    // Reopens the file for reading from its start (to read back a batch just written); false when it cannot.
    bool ResetFile(int which);
    bool FileExists(int which) const;
    // Read the next line; return the end flag after it. Raise TextFileError when the file is not readable.
    bool ReadInputLine(QString& line);
    bool ReadOutputLine(QString& line);
    // Writes the line and CR LF to the output; raises TextFileError. A line that is not exactly one command
    // (a line break, NUL or other control character, a ";" before its end, a character outside the PBX's
    // character set) is not written: CommandValueError names the template line and row it came from.
    void WriteLine(const QString& line);
    // Copies the rest of the input to the output unchanged (no comment removal, no expansion).
    void CopyInputToOutput();

    // A file that takes a copy of the output while it is written (a copy of the batch): each chunk the disk
    // is asked to take is copied to it by a thread of its own, so the copy reaches the disk beside the
    // output instead of after it. The output must be open; the file is created or emptied, readable by the
    // owner only, and takes what the output holds already with the next chunk. CloseFile(1) waits for the
    // rest. False when the file cannot be made.
    bool MirrorOutput(const QString& path);
    // Whether path was a mirror that holds exactly what the output held when it was closed: after any
    // failure (or a reopened output) it is not, and whoever needs the copy makes it from the output.
    // Waits for the mirrors to take the rest of the output.
    bool MirrorComplete(const QString& path);
    // A file that others write while the output is (the database's rollback journal): the mirrors' thread
    // asks the disk to take its bytes as it does theirs, so that its own sync finds little left. Before the
    // first chunk only.
    void FlushBesideOutput(const QString& path);
    // Forgets the mirrors; their files stay where they are.
    void DropMirrors();

    // --- Template language ---
    // Expands the open input onto the open output, one output line per input line that is not a comment line.
    void ExpandTemplate();
    // Expands one line: "/*" at the start makes the whole line a comment (empty result); inline comments
    // "/* ... */" are removed; "$NAME$" is replaced by its value, which is inserted as it is (never scanned
    // again). Writes nothing.
    void ExpandLine(const QString& line, QString& result);
    QString ExpandLine(const QString& line);
    // Template k of Templates as input, expanded onto the open output. A template that cannot be opened
    // is reported and raises TextFileError; nothing of it is written. The lines of a template are read once
    // per batch (until the output is opened again) and kept while the file stays as it was (same file, size
    // and modification time): an edited or replaced template is read again.
    void ProcessTemplate(int k);
    // The value of a placeholder name; an unknown name is asked for (every time it occurs).
    void ResolveVariable(const QString& name, QString& value);
    // The value of table row index (with the single-board class-of-service remapping): the row's value
    // function is called with this object and the row as its context (PlaceholderContext), so expansions
    // of several objects may interleave and a value function may expand another template meanwhile.
    void EvaluateParam(int index, QString& value);

    // --- Resources ---
    // Opens USER, GLOBAL, KRMB and BS of the node folder dbDir and a closed subscriber query, takes
    // QmxVersion and AmoLanguage from GLOBAL and stores context. False on any failure (what was opened stays
    // assigned).
    bool OpenResources(const QString& dbDir, int context);
    // Frees what OpenResources made.
    void CloseResources();

private:
    struct TextFile {
        QFile file;
        bool writing = false;
        qint64 unsynced = 0; // bytes written since the disk was last asked to take them
        bool failed = false; // the file refused bytes since it was opened
    };
    // The disk starts taking a long output while the rest is still generated: the sync before the commit
    // then waits for little.
    void startWriteback(TextFile& f, qint64 written);
    // Raises TextFileError unless the input is open (an expansion never runs silently on no template).
    void RequireOpenInput() const;
    bool openWithRetry(int which, bool append);
    bool tryOpen(int which, bool append, int& errorCode);
    bool readLine(TextFile& f, const QString& name, QString& line, bool& eof);
    // WriteLine for a line that is not plain printable ASCII: refused or encoded as UTF-8.
    void writeCheckedLine(const QString& line);
    void closeQuietly(TextFile& f, const QString& name);
    // A line of the template language taken apart once: literal runs and placeholders.
    struct LinePiece {
        QString text;     // literal text, or the name of a placeholder not in the table (asked for)
        int row = -1;     // the table row of a placeholder
        bool ask = false; // an unknown name: asked for at every occurrence
    };
    struct CompiledLine {
        bool comment = false; // starts with "/*": no output at all
        QList<LinePiece> pieces;
    };
    CompiledLine CompileLine(const QString& line) const;
    // EvaluateParam's value: the one kept for the placeholder (valid until it is evaluated again) or
    // scratch, which it fills.
    const QString& evaluate(int index, QString& scratch);
    void ExpandCompiled(const CompiledLine& line, QString& result);

    // The lines of a template file as ReadInputLine gives them, taken apart, from the cache while the file is
    // unchanged; false when the file cannot be read.
    bool templateLines(const QString& name, QList<CompiledLine>& lines);

    struct CachedTemplate {
        QString path; // as found on disk
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        QList<CompiledLine> lines;
        bool checkedInHold = false; // stamp checked since HoldTemplates(true)
    };
    QHash<QString, CachedTemplate> templates_;
    QHash<QString, QString> firstLines_; // TemplateFirstLine's, while held
    bool holdTemplates_ = false;
    // The template line being written, for the message about a line that is not one command.
    QString writingTemplate_;
    int writingTemplateLine_ = 0;
    // Where the line being written comes from, for a refusal: template and line, else the output file.
    QString writingPlace() const;

    // The copies of the output made while it is written (MirrorOutput).
    OutputMirrors mirrors_;
    // The lines gathered for the output go to its file; false when it refused them (then or before).
    bool putPending();
    // The file takes all it was given (the output: with the gathered lines); false when it did not.
    bool flushFile(TextFile& f);
    // At the output's close: the copies complete when the output was flushed, else dropped.
    void finishMirrors(bool outputFlushed);

    TextFile input_;
    TextFile output_;
    QByteArray lineBytes_;
    std::vector<char> pending_; // output lines not yet handed to the file
    // The lines of a template are expanded into a buffer kept between templates (one per nesting depth: a
    // value function may expand another template meanwhile), so that a line costs no growing string.
    std::deque<QString> expandBuffers_;
    size_t expandDepth_ = 0;

    // Per placeholder the last value of those that follow from one stored field (FieldValue).
    std::unique_ptr<KeptValue[]> kept_;

    Feedback* fb_ = nullptr;
    Feedback ownFb_;
    const BuildProfile* profile_;

    // Tables made by OpenResources.
    FolderDatabase resourceDb_;
    std::unique_ptr<RecordSet> ownUser_, ownGlobal_, ownKrmb_, ownBs_;
    std::unique_ptr<Query> ownQueryUser_;
};

// The standard template set of a node: PEXON_VERS, QMX_VERS and AMO_LANG of the current row of its GLOBAL
// table.
TemplateSet NodeTemplateSet(RecordSet& global);

} // namespace cordavo
