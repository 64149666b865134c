#include "core/link/Linkora.h"

#include "platform/os/Clock.h"

#include <QCryptographicHash>
#include <algorithm>

namespace cordavo {

namespace {
constexpr int kSessionOpenStatus = 8;
constexpr int kLogonPauseBeforeMs = 2000;
constexpr int kLogonPauseAfterMs = 1000;
constexpr int kWaitSliceMs = 20;
constexpr qint64 kWaitLimitMs = 300000;
} // namespace

TLinkora::TLinkora(QObject* owner)
    : QObject(owner), Control(std::make_unique<TLinkoraControl>()),
      MmlCommand(std::make_unique<TLinkoraMMLCommand>()) {}

TLinkora::~TLinkora() {
    if (Active) {
        Control->CloseAndUnbind();
        MmlCommand->Unbind();
    }
}

void TLinkora::SetActive(bool value) {
    if (value == Active) return;
    if (value) {
        const int rc = Control->Bind();
        MmlCommand->Bind();
        State = rc == -1 ? StateNotAvailable : StateDisconnected;
        Active = rc != -1;
    } else {
        Control->CloseAndUnbind();
        MmlCommand->Unbind();
        Active = false;
        // Closing the link is the user's step back: a later log-on may try the same credentials again.
        refusedKey_.clear();
    }
}

void TLinkora::recordFailure(quint8 kind) {
    const QString error = Control->LastError();
    Failure = kind;
    FailureConnection = error.section('|', 0, 0);
    if (FailureConnection.isEmpty()) FailureConnection = ConnectionName;
    FailureAddress = error.section('|', 1, 1);
    FailureDetail = error.section('|', 2);
    if (FailureDetail.isEmpty() && kind == FailureRefused) FailureDetail = Response.join(' ');
}

// A digest rather than a copy: the password is held once only.
QByteArray TLinkora::credentialsKey() const {
    return QCryptographicHash::hash((ConnectionName + '\x1f' + PexonUser + '\x1f' + PexonPW).toUtf8(),
                                    QCryptographicHash::Sha256);
}

QString TLinkora::HostName() {
    return Control->HostName();
}

void TLinkora::ConnectByDialog() {
    if (!Active) SetActive(true);
    if (State < StateDisconnected || State > StateLoggedOn) return;
    if (State == StateConnected || State == StateLoggedOn) Control->Close();
    refusedKey_.clear();
    State = Control->OpenDialog() > 0 ? StateConnected : StateDisconnected;
    if (State == StateConnected) {
        Failure = FailureNone;
    } else if (!Control->LastError().isEmpty()) {
        recordFailure(FailureConnect);
    } else {
        Failure = FailureNone; // the user chose none
    }
}

void TLinkora::ConnectToHost(const QString& host) {
    if (!Active) SetActive(true);
    if (State < StateDisconnected || State > StateLoggedOn) return;
    State = Control->Open(host) == -1 ? StateDisconnected : StateConnected;
    if (State == StateConnected)
        Failure = FailureNone;
    else
        recordFailure(FailureConnect);
}

void TLinkora::Logon() {
    if (SessionHeld) return;
    if (State < StateDisconnected || State >= StateLoggedOn) return;
    if (State == StateDisconnected) {
        Control->CloseAll();
        if (!ConnectionName.isEmpty())
            ConnectToHost(ConnectionName);
        else
            ConnectByDialog();
    }
    if (State != StateConnected) {
        Stop = true;
        return;
    }
    if (!refusedKey_.isEmpty() && refusedKey_ == credentialsKey()) {
        // The PBX refused exactly these: asking again would only repeat the refusal (or lock the user).
        Stop = true;
        return;
    }
    CurrentClock().Sleep(kLogonPauseBeforeMs);
    if (Control->ConnStatus() < kSessionOpenStatus) {
        // The server says no session is open, whatever the control object remembers.
        Control->SessionOpen = false;
        const QString text = !PexonUser.isEmpty() || !PexonPW.isEmpty() ? Control->LogonAs(PexonUser, PexonPW)
                                                                        : Control->Logon();
        SetResponseText(text);
        CurrentClock().Sleep(kLogonPauseAfterMs);
    }
    // Only a session the server reports open counts as logged on; a refusal ends the current run.
    if (Control->ConnStatus() >= kSessionOpenStatus) {
        State = StateLoggedOn;
        Failure = FailureNone;
        refusedKey_.clear();
    } else {
        Control->SessionOpen = false;
        State = StateConnected;
        Stop = true;
        recordFailure(FailureRefused);
        refusedKey_ = credentialsKey();
    }
}

void TLinkora::Logoff() {
    if (SessionHeld) return;
    SetResponseText(Control->Logoff());
    if (State == StateLoggedOn) State = StateConnected;
}

std::optional<TLinkora::MacroState> TLinkora::MacroProgress() {
    if (!Control) return std::nullopt;
    const QVariantList progress = Control->MacroProgress();
    if (progress.size() < 2) return std::nullopt;
    MacroState state{progress[0].toBool(), progress[1].toString(), {}, {}};
    for (qsizetype i = 2; i + 1 < progress.size(); i += 2) {
        state.Lines << progress[i].toString();
        state.Answers << StripControlChars(progress[i + 1].toString());
    }
    return state;
}

void TLinkora::SendCommand(const QString& command, QString& answer) {
    answer.clear();
    if (State != StateLoggedOn) Logon();
    if (State != StateLoggedOn) return;
    answer = StripControlChars(Control->Send(command));
    SetResponseText(answer);
    sessionLostCheck();
}

// A dropped connection or a session the PBX ended must not look like a live session.
void TLinkora::sessionLostCheck() {
    if (Control->ConnStatus() >= kSessionOpenStatus) return;
    Control->SessionOpen = false;
    State = StateConnected;
}

QString TLinkora::StripControlChars(const QString& text) {
    const auto control = [](QChar c) { return c.unicode() < 32 && c != u'\n' && c != u'\r'; };
    auto first = text.cbegin();
    while (first != text.cend() && first->unicode() >= 32)
        ++first;
    first = std::find_if(first, text.cend(), control);
    // Most answers hold none: they are passed on as they are, without a copy.
    if (first == text.cend()) return text;
    QString out;
    out.reserve(text.size());
    out.append(text.constData(), first - text.cbegin());
    for (auto it = first; it != text.cend(); ++it)
        if (!control(*it)) out += *it;
    return out;
}

QString TLinkora::ResponseText() const {
    // Asked several times per answer: joined once for each response. The list kept shares the response's
    // data, so any change to Response parts them and the text is joined anew.
    if (!Response.isSharedWith(responseTextOf_)) {
        responseTextOf_ = Response;
        responseText_ =
            Response.isEmpty() ? QString() : Response.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    return responseText_;
}

// Split at CR LF, CR or LF; a final line break gives no empty last line. Runs on every answer of a batch:
// each line is copied once into its string and the list keeps its room from the answer before.
void TLinkora::SetResponseText(const QString& text) {
    Response.clear();
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    for (const char16_t* start = begin; start != end;) {
        const char16_t* at = start;
        while (at != end && (*at > u'\r' || (*at != u'\r' && *at != u'\n')))
            ++at;
        Response.emplaceBack(reinterpret_cast<const QChar*>(start), at - start);
        if (at == end) break;
        start = at + (*at == u'\r' && at + 1 != end && at[1] == u'\n' ? 2 : 1);
    }
}

void TLinkora::ExecuteCommand(bool withLogon, const QString& command, QStringList* responseTarget,
                              QStringList* echoTarget) {
    // Nothing sent must not pass the previous answer off as this command's; a refused log-on says why.
    Response.clear();
    if (withLogon) Logon();
    QString answer;
    SendCommand(command, answer);
    if (echoTarget) echoTarget->append(command);
    if (responseTarget) CopyResponse(*responseTarget);
    if (withLogon) Logoff();
}

QStringList TLinkora::GetHosts() {
    if (State < StateDisconnected || State > StateLoggedOn) return {};
    return Control->Hosts().value_or(QStringList());
}

bool TLinkora::CloseConnection() {
    if (State != StateConnected && State != StateLoggedOn) return true;
    const int rc = Control->Close();
    Control->SessionOpen = false;
    State = StateDisconnected;
    SessionHeld = false;
    return rc != -1;
}

bool TLinkora::HoldSession() {
    Logon();
    const bool wasHeld = SessionHeld;
    SessionHeld = true;
    return !wasHeld;
}

bool TLinkora::ReleaseSession() {
    const bool wasHeld = SessionHeld;
    SessionHeld = false;
    Logoff();
    return wasHeld;
}

void TLinkora::WaitMs(int ms) {
    const qint64 wanted = ms == 0 ? 1000 : ms;
    Clock& clock = CurrentClock();
    qint64 start = clock.Msecs();
    qint64 carried = 0;
    qint64 elapsed = 0;
    while (!Stop) {
        clock.Sleep(kWaitSliceMs);
        const qint64 now = clock.Msecs();
        if (now < start) {
            // The tick count went back: keep what was reached and count on from here.
            carried = elapsed;
            start = now;
        }
        elapsed = carried + (now - start);
        if (elapsed > wanted || elapsed > kWaitLimitMs) break;
    }
}

} // namespace cordavo
