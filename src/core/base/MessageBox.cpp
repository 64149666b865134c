/*
 * Turns a text, a kind and a set of button bits into one MessageRequest for Ui(), and the raw
 * answer back into a single MessageButton. ShowMsg, AskMsgDefaultNo and the question callback of
 * UserFeedback all end in showMsg, which picks the button style, translates, shortens, asks and
 * interprets the answer. The texts and the caption depend on Program().LanguageIndex at the moment
 * of the call, so a language change takes effect with the next message.
 */
#include "core/base/MessageBox.h"

#include "core/base/Translation.h"

namespace cordavo {

namespace {
struct KindText {
    MessageKind kind;
    const char* german;
    const char* english;
};
// showMsg indexes this table with int(kind), so the row order must follow the numeric values of
// MessageKind; the kind column is not searched.
const KindText kKinds[] = {
    {MessageKind::Warning, "Warnung", "Warning"},
    {MessageKind::Error, "Fehler", "Error"},
    {MessageKind::Information, "Information", "Information"},
    {MessageKind::Confirmation, "Bestätigung", "Confirmation"},
};

// The order of the tests decides mixed sets: BtnYes wins over BtnAbort, and BtnNo without BtnYes
// ends as a plain OK box.
int buttonStyle(int buttons) {
    if (buttons & BtnYes) return (buttons & BtnCancel) ? (BtnYes | BtnNo | BtnCancel) : (BtnYes | BtnNo);
    if (buttons & BtnCancel) return BtnOk | BtnCancel;
    if (buttons & BtnAbort) return BtnAbort | BtnRetry | BtnIgnore;
    return BtnOk;
}

int firstButton(int style) {
    if (style & BtnYes) return BtnYes;
    if (style & BtnAbort) return BtnAbort;
    return BtnOk;
}

// answer & (answer - 1) is nonzero when more than one bit is set: 6 & 5 gives 4, so 6 is no single
// button and falls back, while 4 & 3 gives 0 and passes.
MessageButton answerOf(int answer, int style) {
    // Closed without a button (or with one the box does not have): Cancel where the box has one, else the
    // answer that changes nothing.
    if (answer == NoButton || (answer & (answer - 1)) || !(answer & style)) {
        if (style & BtnCancel) return BtnCancel;
        if (style & BtnNo) return BtnNo;
        if (style & BtnAbort) return BtnAbort;
        return BtnOk;
    }
    return MessageButton(answer);
}

// kind must already be within Warning..Confirmation, because it indexes kKinds unchecked; ShowMsg
// and OnQuestion test it first.
MessageButton showMsg(const QString& text, MessageKind kind, int buttons, bool translate, int defaultButton) {
    const bool english = Program().LanguageIndex != 0;
    const int style = buttonStyle(buttons);

    QString shown = (english && translate) ? Translate(text) : text;
    // Measured after translation, since the translated text can be longer: 999 characters pass
    // whole, 1000 become 998.
    if (shown.size() > 999) shown.truncate(998);

    MessageRequest r;
    const KindText& k = kKinds[int(kind)];
    r.kind = kind;
    r.caption = QString::fromUtf8(english ? k.english : k.german);
    r.text = shown;
    r.buttons = style;
    // A default button that the reduced style lacks, such as BtnNo on an OK box, is replaced by
    // the style's first button.
    r.defaultButton = (defaultButton & style) ? defaultButton : firstButton(style);
    r.languageId = english ? 2057 : 1031;
    const int answer = Ui().ShowMessage(r);
    BringAppToFront();
    return answerOf(answer, style);
}
} // namespace

MessageButton ShowMsg(const QString& text, MessageKind kind, int buttons, bool translate) {
    if (int(kind) < int(MessageKind::Warning) || int(kind) > int(MessageKind::Confirmation)) return BtnCancel;
    return showMsg(text, kind, buttons, translate, NoButton);
}

bool AskMsgDefaultNo(const QString& text) {
    return showMsg(text, MessageKind::Confirmation, BtnYes | BtnNo, false, BtnNo) == BtnYes;
}

// A LanguageIndex other than 0 or 1 shows nothing at all.
void ShowBilingualMsg(const QString& germanText, const QString& englishText, MessageKind kind) {
    if (Program().LanguageIndex == 0)
        ShowMsg(germanText, kind, BtnOk, false);
    else if (Program().LanguageIndex == 1)
        ShowMsg(englishText, kind, BtnOk, false);
}

Feedback UserFeedback() {
    Feedback fb;
    fb.OnNotice = [](const Notice& n) { ShowMsg(n.text, n.kind, BtnOk, n.translate); };
    // Goes to showMsg directly because ShowMsg cannot pass a focus button, so ShowMsg's range test
    // on the kind is repeated here.
    fb.OnQuestion = [](const Question& q) -> int {
        if (int(q.kind) < int(MessageKind::Warning) || int(q.kind) > int(MessageKind::Confirmation))
            return BtnCancel;
        return showMsg(q.text, q.kind, q.buttons, q.translate, q.focusButton);
    };
    fb.OnList = [](const QString& caption, const QStringList& lines) { Ui().ShowList(caption, lines); };
    return fb;
}

void ShowNotices(const Feedback& fb) {
    for (const Notice& n : fb.Notices())
        ShowMsg(n.text, n.kind, BtnOk, n.translate);
}

void BringAppToFront() {
    Ui().BringAppToFront();
}

QString IoErrorText(int code) {
    static const char* const kTexts[] = {
        TrNoop("Fehler beim Lesen vom Datenträger"),
        TrNoop("Fehler beim Schreiben auf Datenträger"),
        TrNoop("Dateivariable ist keiner Datei zugewiesen"),
        TrNoop("Datei nicht geöffnet"),
        TrNoop("Datei wurde nicht für Leseoperationen geöffnet"),
        TrNoop("Datei wurde nicht für Schreiboperationen geöffnet"),
        TrNoop("Ungültiges numerisches Format"),
    };
    // The index is code - 100, so the table order is the code order: 103 gives "Datei nicht
    // geöffnet". The bounds must change together with the table.
    if (code >= 100 && code <= 106) return Translate(QString::fromUtf8(kTexts[code - 100]));
    return "E/A-Error " + QString::number(code);
}

} // namespace cordavo
