#pragma once

// The waiting-room board: the picture carousel and, in "group" mode, the call list on the left;
// on the right the called number (in "individual" mode), today's appointments and queue
// tickets, their total and the time of the last rebuild. It loads and refreshes by itself.

#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "core/appointment/reception_queue_board_state.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace his {

class AppGlyph;

// One page of the carousel: the stored picture fitted in, or the error icon when it cannot be
// loaded.
class BoardCarouselPage : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, shown, failed };
    BoardCarouselPage(const std::string& fileId, QWidget* parent = nullptr);
    Phase phase() const { return phase_; }
    void setErrorBoxHeight(int height);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeError();

    Phase phase_ = Phase::loading;
    QImage image_;
    AppGlyph* error_ = nullptr;
    int errorBoxHeight_ = 0;
};

// The pictures, one page at a time; page n shows file n modulo their number. A turn slides the
// next page in over 500 ms.
class BoardCarousel : public QWidget {
    Q_OBJECT
public:
    BoardCarousel(const std::vector<std::string>& fileIds, QWidget* parent = nullptr);
    int pageCount() const { return int(pages_.size()); }
    int page() const { return page_; }
    BoardCarouselPage* pageAt(int index) const { return pages_.at(std::size_t(index)); }
    void turnTo(int page);
    void setErrorBoxHeight(int height);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place(double progress);

    std::vector<BoardCarouselPage*> pages_;
    int page_ = 0;
    int previous_ = -1;
    QVariantAnimation* slide_ = nullptr;
};

// The called number; painted moved sideways by the shake.
class ShakingNumber : public QWidget {
    Q_OBJECT
public:
    explicit ShakingNumber(QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    double offset() const { return offset_; }
    void setOffset(double offset);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    double offset_ = 0;
};

// A row of the appointment or queue list with its fill (none: no background).
class BoardRow : public QWidget {
    Q_OBJECT
public:
    BoardRow(QColor fill, QColor text, QWidget* parent = nullptr);
    QColor fill() const { return fill_; }
    QColor textColor() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    QColor text_;
};

class ReceptionQueueListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionQueueListScreen(QWidget* parent = nullptr);
    ReceptionQueueListScreen(ReceptionQueueBoardState::PractitionerSource practitioner, QWidget* parent);

    ReceptionQueueBoardState& state() { return state_; }
    BoardCarousel* carousel() const { return carousel_; }
    QWidget* carouselCard() const { return carouselCard_; }
    QWidget* callList() const { return callList_; }
    QWidget* rightPanel() const { return panel_; }
    QWidget* calledBox() const { return calledBox_; }
    ShakingNumber* calledNumber() const { return number_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* rebuiltLabel() const { return rebuilt_; }
    std::vector<BoardRow*> appointmentRows() const;
    std::vector<BoardRow*> queueRows() const;
    // The lines of the group call list.
    std::vector<QLabel*> callLines() const;
    QVariantAnimation* shake() const { return shake_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void build();
    QWidget* buildLeft();
    QWidget* buildPanel();
    void applySizes();
    void render();
    void renderCalled();
    void renderLists();
    void startShake();
    QWidget* appointmentRow(const Appointment& appointment, QWidget* parent);
    QWidget* queueRow(const QueueEntry& entry, QWidget* parent);

    ReceptionQueueBoardState state_;
    QWidget* left_ = nullptr;
    QWidget* carouselCard_ = nullptr;
    BoardCarousel* carousel_ = nullptr;
    QWidget* callList_ = nullptr;
    QVBoxLayout* callLines_ = nullptr;
    QWidget* panel_ = nullptr;
    QWidget* calledBox_ = nullptr;
    AppGlyph* calledIcon_ = nullptr;
    ShakingNumber* number_ = nullptr;
    QLabel* calledText_ = nullptr;
    QScrollArea* appointmentScroll_ = nullptr;
    QVBoxLayout* appointmentList_ = nullptr;
    QScrollArea* queueScroll_ = nullptr;
    QVBoxLayout* queueList_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* rebuilt_ = nullptr;
    QVariantAnimation* shake_ = nullptr;
    QEasingCurve elastic_{QEasingCurve::InElastic};
};

} // namespace his
