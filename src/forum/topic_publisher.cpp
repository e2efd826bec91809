/*
 * Runs one publication at a time as a state machine driven by replies and a timer. publish()
 * requests the form, handleReply() judges each reply by the stage, and formArrived() keeps a
 * usable form and starts the wait, after which formOldEnough() sends it. With a torrent the stages
 * run Form, Waiting, Attaching, Waiting, Submitting; without one, Form, Waiting, Submitting. The
 * stage is set to Idle before an ending's signal goes out, so a slot may call publish() again.
 */
#include "forum/topic_publisher.h"

#include "core/named_values.h"
#include "forum/forum_requests.h"
#include "forum/forum_scheme.h"
#include "forum/http_reply.h"

#include <QRandomGenerator>

namespace relquill {

namespace {

QByteArray wire(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A boundary that none of the body's bytes happen to hold.
std::string boundaryFor(const std::vector<MultipartPart>& parts) {
    while (true) {
        std::string boundary = "----relquill";
        for (int i = 0; i < 4; ++i)
            boundary += QString::number(QRandomGenerator::global()->generate(), 16).toStdString();
        // A boundary inside a value would end that part early, so a clash draws a new one. Four
        // random 32-bit numbers in hex make a second round very unlikely.
        bool used = false;
        for (const MultipartPart& part : parts)
            used = used || part.value.find(boundary) != std::string::npos;
        if (!used)
            return boundary;
    }
}

// An attached file shows up in the returned form as controls named "attachment_data[...". Their
// presence tells a form that took the torrent from one merely served again.
bool holdsAttachment(const PostingPage& page) {
    for (const FormControl& control : page.controls) {
        if (control.name.starts_with("attachment_data["))
            return true;
    }
    return false;
}

} // namespace

TopicPublisher::TopicPublisher(NamedValues& values, QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_transport(values) {
    m_formWait.setSingleShot(true);
    m_formWait.setInterval(kFormWaitMs);
    connect(&m_formWait, &QTimer::timeout, this, &TopicPublisher::formOldEnough);
    connect(&m_transport, &ForumTransport::reply, this, &TopicPublisher::handleReply);
    connect(&m_transport, &ForumTransport::secureConnectionFailed, this, [this](const QString& reason) {
        if (m_stage != Stage::Idle)
            fail(reason);
    });
}

bool TopicPublisher::publish(const Topic& topic, const QString& sessionId) {
    // Checked before anything is assigned, so a refused call leaves the topic and form of a
    // running publication untouched.
    if (running() || sessionId.isEmpty() || topic.forumNumber <= 0)
        return false;
    m_topic = topic;
    m_sessionId = sessionId;
    m_form = {};
    askForForm();
    return true;
}

void TopicPublisher::stop() {
    if (m_stage == Stage::Idle || m_stage == Stage::Submitting)
        return;
    m_formWait.stop();
    m_transport.close();
    m_stage = Stage::Idle;
    emit stopped();
}

void TopicPublisher::askForForm() {
    m_stage = Stage::Form;
    emit progressed(QStringLiteral("форма…"));
    m_transport.send(wire(postingFormRequest(m_topic.forumNumber, utf8(m_sessionId))));
}

void TopicPublisher::handleReply(const QByteArray& reply) {
    // No answer is due in these stages. In Waiting the form is already kept, and a stray reply
    // must not replace it or restart the wait.
    if (m_stage == Stage::Idle || m_stage == Stage::Waiting)
        return;
    if (reply.isEmpty()) {
        nothingCame();
        return;
    }
    const std::optional<HttpReply> http = parseHttpReply(std::string_view(reply.constData(), reply.size()));
    const bool submitted = m_stage == Stage::Submitting;
    // After the final submission an unreadable answer does not prove that the topic was not
    // created, so it ends as answerLost; at the earlier stages it is a plain failure.
    if (!http) {
        if (submitted)
            answerWasLost();
        else
            fail(QStringLiteral("Ответ форума — не страница."));
        return;
    }
    PostingPage page = readPostingPage(http->body, http->charset());
    // A redirect names its target in this header, not in the body. It goes in front because
    // topicOf takes the first link that fits.
    if (const std::optional<std::string> location = http->header("location"))
        page.topicLinks.insert(page.topicLinks.begin(), *location);
    const std::string host = m_values.text("host");

    if (submitted) {
        // A topic link alone is not enough: a page that still has the form does not count as
        // posted, and a draft never counts as published. Errors and the log-in page are tried
        // next, and what fits no branch is treated as a lost answer.
        if (const std::optional<std::string> topic = topicOf(page, m_topic.forumNumber, host);
            topic && !page.hasForm && !m_topic.draft) {
            finish();
            emit published(topicAddress(*topic));
        } else if (!page.errors.empty()) {
            fail(fromUtf8(page.errors));
        } else if (page.askedForPassword) {
            fail(QStringLiteral("Сессия на форуме закончилась: тема не создана. Войдите снова."));
        } else if (m_topic.draft && page.problem.empty() && !page.hasForm) {
            // A draft has no topic link to be known by, so it is recognised by what is absent:
            // errors, a log-in page, a reading problem and the form.
            finish();
            emit draftSaved();
        } else {
            answerWasLost();
        }
        return;
    }
    if (!page.problem.empty()) {
        fail(fromUtf8(page.problem));
        return;
    }
    // Only the first request can end in sessionEnded. A log-in page that answers the attachment
    // falls through to the next check and fails.
    if (!page.hasForm && page.askedForPassword && m_stage == Stage::Form) {
        finish();
        emit sessionEnded();
        return;
    }
    if (!page.hasForm) {
        fail(page.errors.empty() ? QStringLiteral("На странице форума нет формы публикации.")
                                 : fromUtf8(page.errors));
        return;
    }
    if (!page.control("form_token")) {
        fail(QStringLiteral("В форме публикации нет метки form_token."));
        return;
    }
    // A form can come back without the file in it. Going on from there would post the topic
    // without its torrent.
    if (m_stage == Stage::Attaching && !holdsAttachment(page)) {
        fail(page.errors.empty() ? QStringLiteral("Форум не принял торрент.") : fromUtf8(page.errors));
        return;
    }
    formArrived(page);
}

void TopicPublisher::formArrived(const PostingPage& page) {
    // The form that answers the attachment arrives in stage Attaching, so this is false the second
    // time and the torrent is sent once.
    const bool attach = m_stage == Stage::Form && m_topic.torrent.has_value();
    const char* button = attach ? "add_file" : (m_topic.draft ? "save" : "post");
    if (!page.hasSubmitButton(button) || (attach && page.fileFields.empty())) {
        fail(QStringLiteral("В форме публикации нет кнопки «%1».").arg(QLatin1String(button)));
        return;
    }
    m_form = page;
    m_stage = Stage::Waiting;
    // Waiting replaces the stage that told the two steps apart, so this flag carries the choice
    // across the wait.
    m_attachNext = attach;
    emit progressed(QStringLiteral("ожидание формы 2 с…"));
    m_formWait.start();
}

void TopicPublisher::formOldEnough() {
    // The call can also come directly while the timer still runs. Stopping it and checking the
    // stage keep one form from being sent twice.
    m_formWait.stop();
    if (m_stage != Stage::Waiting)
        return;
    if (m_attachNext) {
        m_stage = Stage::Attaching;
        emit progressed(QStringLiteral("торрент…"));
        submit("add_file", m_topic.torrent);
    } else {
        m_stage = Stage::Submitting;
        emit progressed(QStringLiteral("отправка…"));
        submit(m_topic.draft ? "save" : "post", std::nullopt);
    }
}

// Sends back the controls of the form kept last. That is how an attached torrent reaches the final
// submission although `attachment` is empty there: its attachment_data controls are part of that
// form.
void TopicPublisher::submit(const char* button, const std::optional<Attachment>& attachment) {
    std::string problem;
    const std::optional<std::string> target =
        postingTarget(m_form.action, m_values.text("host"), utf8(m_sessionId), problem);
    if (!target) {
        fail(fromUtf8(problem));
        return;
    }
    const std::vector<MultipartPart> parts =
        submissionParts(m_form, utf8(m_topic.subject), utf8(m_topic.message), button, attachment);
    const std::string boundary = boundaryFor(parts);
    const std::string referer =
        "/posting.php?mode=post&f=" + std::to_string(m_topic.forumNumber) + "&sid=" + utf8(m_sessionId);
    m_transport.send(wire(postingSubmissionRequest(*target, referer, boundary,
                                                   multipartBody(parts, boundary, m_form.charset))));
}

void TopicPublisher::nothingCame() {
    // Refused is taken as proof that nothing was sent, so even the final submission may then be
    // reported as failed. Any other failure at that stage leaves the outcome open.
    if (m_stage == Stage::Submitting && m_transport.lastFailure() != ForumTransport::Failure::Refused) {
        answerWasLost();
        return;
    }
    switch (m_transport.lastFailure()) {
    case ForumTransport::Failure::Refused:
        fail(QStringLiteral("Форум недоступен: тема не создана."));
        break;
    case ForumTransport::Failure::Insecure:
    case ForumTransport::Failure::NotTls:
        break; // secureConnectionFailed said why
    default:
        fail(m_stage == Stage::Attaching
                 ? QStringLiteral("Форум не ответил на вложение торрента: тема не создана.")
                 : QStringLiteral("Форум не ответил: тема не создана."));
    }
}

void TopicPublisher::answerWasLost() {
    finish();
    emit answerLost();
}

void TopicPublisher::finish() {
    m_formWait.stop();
    m_stage = Stage::Idle;
    m_form = {};
}

void TopicPublisher::fail(const QString& reason) {
    // A failure may be reported by two routes, such as secureConnectionFailed and an empty reply;
    // the second finds Idle and emits nothing.
    if (m_stage == Stage::Idle)
        return;
    finish();
    emit failed(reason);
}

// The port is written only when it differs from the scheme's default: under https 443 is left out
// and 8443 gives "HOST:8443/", while under plain http 443 would be written.
QString TopicPublisher::topicAddress(const std::string& topic) const {
    const bool https = forumUsesHttps(m_values);
    const long long port = m_values.number(https ? "https_port" : "port");
    std::string address = https ? "https://" : "http://";
    address += m_values.text("host");
    if (port != (https ? 443 : 80))
        address.append(":").append(std::to_string(port));
    address.append("/").append(topic);
    return fromUtf8(address);
}

} // namespace relquill
