#pragma once
// The data-aware date edit: shows and writes a date field of a client dataset.
// It is writable only while the dataset is being edited or inserted; typing
// (or pasting, cutting, deleting, a calendar pick) puts the dataset into edit
// state when its automatic edit is on; Escape gives the field's value back.
// Leaving writes the typed date (empty text: no date), or refuses a date that
// does not exist when AssumeDefault is off (the write is abandoned, the focus
// stays).
#include "app/controls/EDateEd.h"

namespace qolt {

class ClientDataSet;

class TEvDBDateEdit : public DateEditBase {
    Q_OBJECT
public:
    explicit TEvDBDateEdit(QWidget* parent = nullptr);

    // The field shown (marks the edit as a data edit for the form states).
    void setDataField(ClientDataSet* dataSet, const QString& field);
    QString DataField() const { return m_field; }
    // Shows the field's value again (after the dataset moved or changed).
    void refresh();
    // The date of the edit's current text.
    QDate DateValue() const;
    bool DateEmpty() const { return DateValue().isNull(); }
    // Typing puts a browsed dataset into edit state (the data source's
    // automatic edit; on by default).
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

protected:
    QDate storedDate() const override;
    bool store(const QDate& date) override;
    void beforeTyping() override;
    void picked(const QDate& date) override;
    bool calendarAllowed() const override;
    DateEdCalKind calendarKind() const override { return DateEdCalKind::DataAware; }
    QPixmap defaultGlyph() const override;
    bool buttonUsable() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool editing() const;
    // Puts the dataset into edit state when it may; true when it is editing.
    bool startEditing();

    ClientDataSet* m_ds = nullptr;
    QString m_field;
    bool m_autoEdit = true;
};

} // namespace qolt
