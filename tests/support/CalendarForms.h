#pragma once
// The date edits' calendars: one form per kind of edit, made at its first use
// and kept by the program to its end. A test that opens one frees them, so
// that it leaves no window behind and the next test opens a calendar afresh.
#include "app/controls/FrmDateEdCal.h"

namespace qolt::test {

class CalendarFormsFreed {
public:
    CalendarFormsFreed() = default;
    ~CalendarFormsFreed()
    {
        for (const DateEdCalKind kind : {DateEdCalKind::Plain, DateEdCalKind::DataAware})
            delete TFrmDateEdCal::existing(kind);
    }
    CalendarFormsFreed(const CalendarFormsFreed&) = delete;
    CalendarFormsFreed& operator=(const CalendarFormsFreed&) = delete;
};

} // namespace qolt::test
