#pragma once

// The message input's state: the typed text, the chosen files and the send to the active channel
// of its DiscussProvider.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/net/load_slot.h"
#include "core/net/request_helper.h"

namespace his {

class DiscussProvider;

class MsgInputState : public QObject {
    Q_OBJECT
public:
    // The largest file that may be chosen: 2 MiB.
    static constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;

    explicit MsgInputState(DiscussProvider* discuss, QObject* parent = nullptr);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::vector<PickedFile>& files() const { return files_; }
    bool isSending() const { return sending_; }
    // A send may start: a partner to write as, an active channel, no send running and text
    // besides blanks.
    bool canSend() const;

    // Posts the text to the active channel as the current partner; on success removes the sent
    // text (what was typed after it stays) and has the new message read and appended, unless
    // another channel was chosen meanwhile. A failed send keeps the text.
    QCoro::Task<void> sendMessage();
    // Adds the chosen files in their order; when any is larger than 2 MiB none is added and one
    // error toast tells so. False then.
    bool chooseFile(std::vector<PickedFile> chosen);
    void removeFile(int index);

    // The ERP id of a posted message's reply ({"id": n}): its number reading, 0 without one.
    static std::int64_t postedId(const std::string& replyBody);
    // The text left once `sent` is posted from it: what followed the sent text, or the whole text
    // when it no longer begins with it.
    static std::string withoutSent(const std::string& text, const std::string& sent);

signals:
    void changed();

private:
    QPointer<DiscussProvider> discuss_;
    std::string text_;
    std::vector<PickedFile> files_;
    bool sending_ = false;
    LoadSlot sendSlot_{this};
};

} // namespace his
