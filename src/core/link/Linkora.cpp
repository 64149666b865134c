#include "core/link/Linkora.h"

#include "core/link/LineScan.h"
#include "platform/os/Clock.h"

#include <QCryptographicHash>
#include <algorithm>

namespace cordavo {

namespace {
constexpr int kConnectionOpenStatus = 4;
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

void TLinkora::setState(quint8 state) {
    if (State == state) return;
    State = state;
    emit StateChanged();
}

void TLinkora::setLost(bool lost) {
    if (SessionLost == lost) return;
    SessionLost = lost;
    emit StateChanged();
}

void TLinkora::SetActive(bool value) {
    if (value == Active) return;
    if (value) {
        const int rc = Control->Bind();
        MmlCommand->Bind();
        Active = rc != -1;
        setState(rc == -1 ? StateNotAvailable : StateDisconnected);
    } else {
        Control->CloseAndUnbind();
        MmlCommand->Unbind();
        Active = false;
        // Closing the link is the user's step back: a later log-on may try the same credentials again.
        refusedKey_.clear();
        SessionLost = false;
    }
    emit StateChanged();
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
    const bool opened = Control->OpenDialog() > 0;
    if (opened) {
        // The server knows which one the user chose: a later reconnect opens it again without asking.
        const QString chosen = Control->HostName();
        if (!chosen.isEmpty() && chosen != kNotSupportedText && chosen != kNoDispatchText) {
            chosenHost_ = chosen;
            CurrentHost = chosen;
        }
        SessionLost = false;
    }
    setState(opened ? StateConnected : StateDisconnected);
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
    const bool opened = Control->Open(host) != -1;
    if (opened) {
        CurrentHost = host;
        SessionLost = false;
    }
    setState(opened ? StateConnected : StateDisconnected);
    if (State == StateConnected)
        Failure = FailureNone;
    else
        recordFailure(FailureConnect);
}

bool TLinkora::connectionAlive() {
    // A server that cannot say (-1) is taken at its word, as before.
    const int status = Control->ConnStatus();
    return status < 0 || status >= kConnectionOpenStatus;
}

void TLinkora::reconnect() {
    // A new try: whatever it gives is the state from now on, not the loss before it.
    setLost(false);
    Control->CloseAll();
    const QString host = !ConnectionName.isEmpty() ? ConnectionName : chosenHost_;
    if (!host.isEmpty())
        ConnectToHost(host);
    else
        ConnectByDialog();
}

void TLinkora::Logon() {
    // A held session that went away is opened again, and held on.
    if (SessionHeld && State == StateLoggedOn) return;
    if (State < StateDisconnected || State >= StateLoggedOn) return;
    // A connection the PBX ended meanwhile is opened again rather than logged on to.
    if (State == StateConnected && !connectionAlive()) setState(StateDisconnected);
    if (State == StateDisconnected) reconnect();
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
    const int status = Control->ConnStatus();
    if (status >= kSessionOpenStatus) {
        Failure = FailureNone;
        refusedKey_.clear();
        SessionLost = false;
        setState(StateLoggedOn);
    } else if (status >= 0 && status < kConnectionOpenStatus) {
        // The connection went away during the log-on: no refusal of the user, the next try reconnects.
        Control->SessionOpen = false;
        Stop = true;
        recordFailure(FailureConnect);
        setState(StateDisconnected);
    } else {
        Control->SessionOpen = false;
        Stop = true;
        recordFailure(FailureRefused);
        refusedKey_ = credentialsKey();
        setState(StateConnected);
    }
}

void TLinkora::Logoff() {
    if (SessionHeld) return;
    SetResponseText(Control->Logoff());
    if (State == StateLoggedOn) setState(connectionAlive() ? StateConnected : StateDisconnected);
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

// A dropped connection or a session the PBX ended must not look like a live session; a connection that went
// with it is opened anew by the next log-on.
void TLinkora::sessionLostCheck() {
    const int status = Control->ConnStatus();
    if (status >= kSessionOpenStatus) return;
    Control->SessionOpen = false;
    const bool wasLoggedOn = State == StateLoggedOn;
    if (wasLoggedOn) SessionLost = true;
    setState(status >= 0 && status < kConnectionOpenStatus ? StateDisconnected : StateConnected);
}

QString TLinkora::StripControlChars(const QString& text) {
    const auto control = [](QChar c) { return c.unicode() < 32 && c != u'\n' && c != u'\r'; };
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* at = FirstBelow(begin, end, 32);
    while (at != end && (*at == u'\n' || *at == u'\r'))
        at = FirstBelow(at + 1, end, 32);
    // Most answers hold none: they are passed on as they are, without a copy.
    if (at == end) return text;
    const auto first = text.cbegin() + (at - begin);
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
        const char16_t* at = FirstLineEnd(start, end);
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
    SessionHeld = false;
    SessionLost = false;
    setState(StateDisconnected);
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
