#include "shell/recovery_keeper.h"

#include "core/recovery_record.h"
#include "generator/release_form.h"
#include "platform/message_boxes.h"
#include "post/post_window.h"
#include "shell/recovery_folder.h"

#include <algorithm>

namespace relquill {

namespace {
const QString kPostName = QStringLiteral("post.rqr");
}

RecoveryKeeper::RecoveryKeeper(RecoveryFolder& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPauseMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::writeChanges);
}

RecoveryKeeper::~RecoveryKeeper() {
    if (!m_ended)
        writeChanges();
}

void RecoveryKeeper::watchForm(ReleaseForm* form) {
    m_names[form] =
        QStringLiteral("form-%1.rqr").arg(m_nextNumber++, 4, 10, QLatin1Char('0')); // in opening order
    connect(form, &ReleaseForm::changed, this, [this, form] {
        m_pending.insert(form);
        changed();
    });
    connect(form, &ReleaseForm::settled, this, [this, form] { formSettled(form); });
    connect(form, &QObject::destroyed, this, [this, form] { formGone(form); });
}

void RecoveryKeeper::watchPost(PostWindow* post) {
    m_post = post;
    connect(post, &PostWindow::changed, this, [this] {
        m_postPending = true;
        changed();
    });
    connect(post, &QObject::destroyed, this, [this] {
        m_post = nullptr;
        m_postPending = false;
    });
}

// Written a pause after the last change, and at the latest a while after the first one.
void RecoveryKeeper::changed() {
    if (m_ended)
        return;
    if (!m_timer.isActive())
        m_waiting.start();
    else if (m_waiting.elapsed() >= kLongestWaitMs)
        return;
    m_timer.start();
}

void RecoveryKeeper::writeChanges() {
    m_timer.stop();
    if (m_ended)
        return;
    for (ReleaseForm* form : m_pending) {
        if (form->isModified())
            m_folder.write(m_names[form], form->recoveryRecord());
        else
            m_folder.remove(m_names[form]);
    }
    m_pending.clear();
    if (m_postPending && m_post) {
        if (m_post->isEdited())
            m_folder.write(kPostName, m_post->recoveryRecord());
        else
            m_folder.remove(kPostName);
    }
    m_postPending = false;
}

void RecoveryKeeper::formSettled(ReleaseForm* form) {
    m_pending.erase(form);
    m_folder.remove(m_names[form]);
}

// Unloaded: called from the form's QObject destructor, so the form is only a key here.
void RecoveryKeeper::formGone(ReleaseForm* form) {
    m_pending.erase(form);
    if (const auto it = m_names.find(form); it != m_names.end()) {
        if (!m_ended)
            m_folder.remove(it->second);
        m_names.erase(it);
    }
}

void RecoveryKeeper::endCleanly() {
    m_ended = true;
    m_timer.stop();
    m_pending.clear();
    m_postPending = false;
    m_folder.removeAll();
}

int RecoveryKeeper::offerLeftBehind(MessageBoxes& boxes,
                                    const std::function<void(const RecoveryRecord&)>& restore) {
    RecoveryFolder::Found found = m_folder.claimLeftBehind();
    const int count = static_cast<int>(found.records.size());
    if (count > 0 && boxes.askYesNo(QStringLiteral("Восстановить несохранённые релизы (%1)?").arg(count),
                                    QStringLiteral("relquill"), MessageBoxes::Icon::Question)) {
        // Forms first, in the order they were written down; the post last, in front of them.
        std::stable_sort(found.records.begin(), found.records.end(), [](const auto& a, const auto& b) {
            return a.record.kind == RecoveryRecord::Kind::Form && b.record.kind == RecoveryRecord::Kind::Post;
        });
        for (const RecoveryFolder::Left& left : found.records)
            restore(left.record);
        // What came back is kept from here on under this program's own files.
        writeChanges();
    }
    m_folder.releaseClaimed();
    return count;
}

} // namespace relquill
