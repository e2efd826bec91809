/*
 * Plays a forum's posting page over plain HTTP and judges what is sent to it. Bytes collect per
 * socket in readFrom until a whole request is there; answer then checks browser name, session and
 * path, serves a form for GET and hands other methods to submission. The steps are tied together
 * by m_token and m_madeAt: formPage renews both and submission compares the sent fields with them,
 * so only the latest form can be posted. An attached torrent waits in m_pendingTorrent between the
 * "add_file" request and the final one.
 */
#include "support/test_forum/posting_board.h"

#include "core/cp1251.h"
#include "forum/forum_requests.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace relquill::test {

namespace {

// One field of a multipart body, its value kept as raw bytes. The flag is set when the part
// carried a filename, even an empty one, which is how submission tells an upload from a plain
// field.
struct Part {
    QByteArray value;
    QByteArray fileName;
    QByteArray contentType;
    bool file = false;
};

QByteArray cp1251(const QString& text) {
    const std::string bytes = utf8ToCp1251(text.toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// What the board stores: windows-1251 bytes, the references browsers sent for other characters
// turned back into them.
QString stored(const QByteArray& bytes) {
    QString text = QString::fromStdString(cp1251ToUtf8(std::string_view(bytes.constData(), bytes.size())));
    // Seven digits at most keep the number within 32 bits for toUInt. A longer run of digits, or a
    // named reference such as &amp;, stays as plain text.
    static const QRegularExpression reference(QStringLiteral("&#([0-9]{1,7});"));
    QString out;
    qsizetype at = 0;
    // Copies the text between matches and puts a character in place of each match. In "a&#9731;b"
    // the match spans 1 to 8, so "a" is copied, U+2603 is added and at becomes 8, which leaves "b"
    // for the return.
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        out += text.mid(at, found.capturedStart() - at);
        const char32_t codePoint = found.captured(1).toUInt();
        // Going through UCS-4 yields a surrogate pair for code points above U+FFFF, which one
        // QChar cannot hold.
        out += QString::fromUcs4(&codePoint, 1);
        at = found.capturedEnd();
    }
    return out + text.mid(at);
}

// Callers pass the name in lower case, because only the header's side is lowered here. The first
// match wins and a missing header gives an empty array, which toLongLong later reads as 0.
QByteArray headerOf(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Walks the body from delimiter to delimiter and keys the parts by field name. A body that breaks
// off gives the parts completed so far, and submission then finds the others empty.
QHash<QByteArray, Part> multipartParts(const QByteArray& contentType, const QByteArray& body) {
    QHash<QByteArray, Part> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    // The rest of the header is taken as the boundary, so it has to be the last parameter and
    // unquoted.
    const QByteArray delimiter = "--" + contentType.mid(at + 9);
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CR LF
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        // The value ends at the CR LF before the next delimiter, and that CR LF is not part of it.
        // Either search can give -1, so both are checked before they are used.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        const QByteArray head = body.mid(pos, headEnd - pos);
        Part part;
        part.value = body.mid(headEnd + 4, next - headEnd - 4);
        const QByteArray disposition = headerOf(head, "content-disposition");
        // This pattern also fits the end of filename="...", so the field's own name has to come
        // first in the header: name="a"; filename="b" gives "a".
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        // Latin-1 maps each byte to one character and back, so a windows-1251 file name comes
        // through toLatin1 below with its bytes unchanged.
        const QString text = QString::fromLatin1(disposition);
        const QRegularExpressionMatch nameMatch = name.match(text);
        const QRegularExpressionMatch fileMatch = fileName.match(text);
        part.file = fileMatch.hasMatch();
        part.fileName = fileMatch.captured(1).toLatin1();
        part.contentType = headerOf(head, "content-type");
        parts.insert(nameMatch.captured(1).toLatin1(), part);
        // Steps over the CR LF to stand on the delimiter itself, where the loop expects to be. A
        // repeated field name replaces the earlier part.
        pos = next + 2;
    }
    return parts;
}

// The page must already be in windows-1251, since its size in bytes becomes the Content-Length.
QByteArray response(const QByteArray& page) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1251\r\nContent-Length: " +
           QByteArray::number(page.size()) + "\r\nConnection: keep-alive\r\n\r\n" + page;
}

QByteArray htmlPage(const QString& head, const QString& body) {
    // The two-argument arg fills both places in one pass, so a "%1" inside the body is not taken
    // for a placeholder.
    return cp1251(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"windows-1251\">%1"
                                 "<title>Tarnhall</title></head>\n<body>%2</body></html>\n")
                      .arg(head, body));
}

} // namespace

PostingBoard::PostingBoard(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); }) {
    connect(&m_server, &QTcpServer::newConnection, this, &PostingBoard::accept);
}

PostingBoard::~PostingBoard() {
    // The connections go first, while the table they are kept in still stands.
    const auto sockets = m_pending.keys();
    // A socket enters m_pending with its first readFrom. Deleting it emits destroyed, whose
    // handler edits m_pending, so that link is cut first; the loop runs over a copy of the keys.
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
    m_server.close();
}

bool PostingBoard::listen() {
    // Port 0 lets the system pick a free one, which port() then reports, so several boards can run
    // side by side.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

// Taken from the program's own log-in request, so the board expects whatever name the program
// sends there and needs no second copy of it.
QByteArray PostingBoard::browserName() {
    const std::string request = logInPageRequest();
    const QByteArray bytes(request.data(), static_cast<qsizetype>(request.size()));
    return headerOf(bytes, "user-agent");
}

void PostingBoard::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied. A socket
    // deletes itself after disconnecting, and its buffer goes when destroyed is emitted.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
}

void PostingBoard::readFrom(QTcpSocket* socket) {
    QByteArray& pending = m_pending[socket];
    pending += socket->readAll();
    // One read can bring part of a request or several at once, so the loop goes on until no
    // complete request is left.
    while (true) {
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = pending.left(headEnd);
        const qsizetype length = headerOf(head, "content-length").toLongLong();
        // With the blank line at 200 and a Content-Length of 50, the request is complete at 254
        // bytes. Until then the buffer is kept for the next readyRead.
        if (pending.size() < headEnd + 4 + length)
            return;
        const QByteArray body = pending.mid(headEnd + 4, length);
        pending.remove(0, headEnd + 4 + length);
        bool silent = false;
        bool close = false;
        const QByteArray reply = answer(head, body, silent, close);
        // Closing drops the reply and whatever else was in the buffer. A silent request differs:
        // its connection stays open and later requests on it are still read.
        if (close) {
            socket->disconnectFromHost();
            return;
        }
        if (!silent)
            socket->write(reply);
    }
}

// The two flags are dropped here, so with SilentPost or ClosePost the final submission gives an
// empty array and the caller decides what that means.
QByteArray PostingBoard::respond(const QByteArray& head, const QByteArray& body) {
    bool silent = false;
    bool close = false;
    return answer(head, body, silent, close);
}

QByteArray PostingBoard::answer(const QByteArray& head, const QByteArray& body, bool& silent, bool& close) {
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> words = requestLine.split(' ');
    const QByteArray target = words.value(1);
    // A missing "f" reads as forum 0.
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    const int forum = query.queryItemValue(QStringLiteral("f")).toInt();
    // All three must hold: the program's browser name, the current session id in the address, and
    // the posting path.
    const bool known = headerOf(head, "user-agent") == browserName() &&
                       query.queryItemValue(QStringLiteral("sid")) == m_sessionId &&
                       target.startsWith("/posting.php?");
    if (words.value(0) == "GET") {
        // Counted before the checks, so requests answered with the log-in page are included.
        ++m_formRequests;
        if (!known || m_fault == Fault::LogInPage)
            return response(
                htmlPage({}, QStringLiteral("<form action=\"./ucp.php?mode=login\" method=\"post\">"
                                            "<input type=\"text\" name=\"username\">"
                                            "<input type=\"password\" name=\"password\"></form>")));
        return formPage(forum, {}, {});
    }
    ++m_submissions;
    // No new form is made here, so the token and time of the last one stay valid for a submission
    // with the right session.
    if (!known) {
        m_refusals << QStringLiteral("session");
        return response(htmlPage({}, QStringLiteral("<input type=\"password\" name=\"password\">")));
    }
    return submission(head, body, forum, silent, close);
}

QByteArray PostingBoard::formPage(int forum, const QString& extraHidden, const QString& error) {
    // The number in the token grows with each form, so a token from an earlier page no longer
    // matches after a refusal or an upload.
    m_token = QStringLiteral("t0ken%1").arg(m_nextToken++);
    m_madeAt = m_clock();
    const QString now = QString::number(m_madeAt);
    QString action =
        QStringLiteral("./posting.php?mode=post&amp;f=%1&amp;sid=%2").arg(forum).arg(m_sessionId);
    if (m_fault == Fault::OtherHost)
        action = QStringLiteral("http://elsewhere.example/posting.php?mode=post&amp;f=%1").arg(forum);
    if (m_fault == Fault::NoForm)
        return response(htmlPage({}, QStringLiteral("<h2>Новая тема</h2><p>Раздел закрыт.</p>")));
    const QString token =
        m_fault == Fault::NoToken
            ? QString()
            : QStringLiteral("<input type=\"hidden\" name=\"form_token\" value=\"%1\">").arg(m_token);
    // The fields probe how a form is read. A ticked box without a value must come back as "on",
    // the unticked one must be absent, the select must give "1", and x_unforeseen must be decoded
    // to 42&<. submission checks each of these.
    const QString form =
        QStringLiteral(
            "<form id=\"postform\" method=\"post\" action=\"%1\" enctype=\"multipart/form-data\">"
            "%2<dl><dt>Заголовок:</dt><dd><input type=\"text\" name=\"subject\" value=\"\"></dd></dl>"
            "<textarea name=\"message\" rows=\"15\"></textarea>"
            "<label><input type=\"checkbox\" name=\"attach_sig\" checked=\"checked\"> подпись</label>"
            "<label><input type=\"checkbox\" name=\"disable_smilies\"> без смайлов</label>"
            "<select name=\"topic_type\"><option value=\"0\">обычная</option>"
            "<option value=\"1\" selected>прилеплена</option></select>"
            "<input type=\"file\" name=\"fileupload\"><input type=\"submit\" name=\"add_file\" "
            "value=\"Добавить файл\">"
            "<input type=\"hidden\" name=\"lastclick\" value=\"%3\">"
            "<input type=\"hidden\" name=\"creation_time\" value=\"%3\">"
            "<input type=\"hidden\" name=\"x_unforeseen\" value=\"42&amp;&lt;\">%4%5"
            "<input type=\"submit\" name=\"save\" value=\"Сохранить\">"
            "<input type=\"submit\" name=\"preview\" value=\"Предпросмотр\">"
            "<input type=\"submit\" name=\"post\" value=\"Отправить\"></form>")
            .arg(action, error, now, extraHidden, token);
    QByteArray page = htmlPage({}, QStringLiteral("<h2>Новая тема</h2>") + form);
    // Added before response measures the page, so the Content-Length covers the padding.
    if (m_fault == Fault::HugePage)
        page.append(QByteArray(3 * 1024 * 1024, ' '));
    QByteArray answer = response(page);
    // The first match is in the Content-Type header, so the page's own meta tag goes on saying
    // windows-1251 and the two disagree.
    if (m_fault == Fault::Koi8Page) // in the head only: the page's length stays
        answer.replace(answer.indexOf("windows-1251"), 12, "koi8-r");
    return answer;
}

// Answers with a new form, so the caller must take the new token and wait again. A torrent
// attached before stays held, though this form has no attachment fields.
QByteArray PostingBoard::refuse(const QString& why, int forum) {
    m_refusals << why;
    return formPage(forum, {}, QStringLiteral("<p class=\"error\">Форма устарела.</p>"));
}

QByteArray PostingBoard::submission(const QByteArray& head, const QByteArray& body, int forum, bool& silent,
                                    bool& close) {
    const QHash<QByteArray, Part> parts = multipartParts(headerOf(head, "content-type"), body);
    // A missing part reads as an empty value, so absent and empty fields fail the same
    // comparisons.
    const auto value = [&](const QByteArray& name) { return parts.value(name).value; };
    if (value("form_token") != m_token.toLatin1())
        return refuse(QStringLiteral("token"), forum);
    // A form made at 1000 is cancelled at 1001 and taken from 1002 on. The cancelled form keeps
    // its token and can be sent again later. A missing "lastclick" reads as 0, passes here and is
    // refused as "fields".
    if (m_clock() - value("lastclick").toLongLong() < 2) {
        m_refusals << QStringLiteral("too soon");
        return response(htmlPage(QStringLiteral("<meta http-equiv=\"refresh\" content=\"3; "
                                                "url=./viewforum.php?f=%1\">")
                                     .arg(forum),
                                 QStringLiteral("<p>Отменено.</p>")));
    }
    if (value("lastclick").toLongLong() != m_madeAt || value("creation_time").toLongLong() != m_madeAt ||
        value("x_unforeseen") != "42&<" || value("attach_sig") != "on" || value("topic_type") != "1" ||
        parts.contains("disable_smilies") || parts.contains("preview"))
        return refuse(QStringLiteral("fields"), forum);

    // An upload answers with a new form and so starts the 2 s again: form at 100, upload at 102,
    // final post from 104.
    if (parts.contains("add_file")) {
        const Part file = parts.value("fileupload");
        if (!file.file || file.value.isEmpty() || file.contentType != "application/x-bittorrent")
            return refuse(QStringLiteral("file"), forum);
        // Kept even under DropAttachment; posting that form without the attachment id is then
        // refused as "attachment".
        m_pendingTorrent = file.value;
        m_pendingTorrentName = stored(file.fileName);
        const QString attached =
            m_fault == Fault::DropAttachment
                ? QString()
                : QStringLiteral("<input type=\"hidden\" name=\"attachment_data[0][attach_id]\" value=\"77\">"
                                 "<input type=\"hidden\" name=\"attachment_data[0][real_filename]\" "
                                 "value=\"%1\">")
                      .arg(m_pendingTorrentName.toHtmlEscaped());
        return formPage(forum, attached, {});
    }
    if (!parts.contains("post") && !parts.contains("save"))
        return refuse(QStringLiteral("button"), forum);
    // Once a torrent is held, the final submission must carry back the id that the upload's answer
    // put in the form.
    if (!m_pendingTorrent.isEmpty() && value("attachment_data[0][attach_id]") != "77")
        return refuse(QStringLiteral("attachment"), forum);
    // Comes before the topic is made, so nothing is stored and the torrent stays held.
    if (m_fault == Fault::SilentPost) {
        silent = true;
        return {};
    }
    if (m_fault == Fault::ErrorBox || value("subject").isEmpty()) {
        m_refusals << QStringLiteral("error box");
        return formPage(forum, {},
                        QStringLiteral("<div class=\"error\">Вы должны <b>указать</b> "
                                       "<script>alert(1)</script>заголовок темы.</div>"));
    }
    // With both buttons present "save" wins and the topic is a draft.
    Topic topic{forum,
                stored(value("subject")),
                stored(value("message")),
                m_pendingTorrent,
                m_pendingTorrentName,
                parts.contains("save")};
    m_topics << topic;
    m_pendingTorrent.clear();
    // The topic is already stored, so the caller loses the connection although the post went
    // through.
    if (m_fault == Fault::ClosePost) {
        close = true;
        return {};
    }
    if (topic.draft)
        return response(
            htmlPage(QStringLiteral(
                         "<meta http-equiv=\"refresh\" content=\"3; url=./ucp.php?i=main&amp;mode=drafts\">"),
                     QStringLiteral("<p>Черновик сохранён.</p>")));
    // The topic number counts the one just added, drafts included: the first is 101, and a post
    // after one draft is 102.
    return response(
        htmlPage(QStringLiteral("<meta http-equiv=\"refresh\" content=\"3; "
                                "url=./viewtopic.php?f=%1&amp;t=%2\">")
                     .arg(forum)
                     .arg(100 + m_topics.size()),
                 QStringLiteral("<p>Сообщение отправлено. <a href=\"./viewtopic.php?f=%1&amp;t=%2\">"
                                "К теме</a></p>")
                     .arg(forum)
                     .arg(100 + m_topics.size())));
}

} // namespace relquill::test
