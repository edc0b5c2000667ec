#pragma once

// The two steps of the citizen-data download: the code request through the chosen channel, then
// the confirmation with the code the citizen received, which answers the citizen's patient data.
// The code travels only in the confirmation's body and is dropped when the dialog leaves.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"

namespace his {

struct Patient;

// What the holder needs of its dialog.
class CitizenDataView {
public:
    virtual ~CitizenDataView() = default;
    // The error popup with the text; ends when it has closed.
    virtual QCoro::Task<void> showError(const QString& text) = 0;
    virtual void closeDialog() = 0;
};

class CitizenDataController : public QObject {
    Q_OBJECT
public:
    using Fetched = std::function<void(const Patient&)>;

    // The channel values.
    static const QString& eMongolia();
    static const QString& phoneChannel();
    // "E-Mongolia" and "Phone", labels translated.
    static std::vector<DropdownItem> channelOptions();

    CitizenDataController(CitizenDataView& view, Fetched onFetched, std::optional<QString> nationalityId,
                          std::optional<QString> civilId, QObject* parent = nullptr);
    ~CitizenDataController() override;

    bool isLoading() const { return loading_; }
    bool codeSent() const { return codeSent_; }
    const QString& channel() const { return channel_; }
    bool usesPhone() const { return channel_ == phoneChannel(); }
    const QString& nationalityId() const { return nationalityId_; }
    const QString& civilId() const { return civilId_; }
    const QString& phone() const { return phone_; }
    const QString& code() const { return code_; }

    // Input from the dialog; the number, channel and phone only before the code was sent.
    void setNationalityId(const QString& text);
    void chooseChannel(const std::optional<QString>& value);
    void setPhone(const QString& text);
    void setCode(const QString& text);

    // First step: asks the exchange to send the citizen a code.
    QCoro::Task<void> onFetchXyp();
    // Second step: the code for the citizen's data; a failure goes back to the first step.
    QCoro::Task<void> confirm();
    // The dialog is closing: the code is emptied and a running request changes nothing.
    void leave();

signals:
    void changed();

private:
    // The toast of a request that must not be sent; true when it may go.
    bool checkFilled() const;
    void setLoading(bool loading);

    CitizenDataView& view_;
    Fetched onFetched_;
    bool loading_ = false;
    bool codeSent_ = false;
    QString channel_;
    QString nationalityId_, civilId_, phone_, code_;
    LoadSlot request_{this};
};

} // namespace his
