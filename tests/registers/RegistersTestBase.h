/*
 * Gives register tests a fixture database (demo rows by default), a temporary folder and a
 * scripted dialog service, and points the shared RegisterServices at them. SetUp resets the
 * services and installs lambdas that capture this. TearDown resets them again, so no later code
 * keeps a hook into a destroyed fixture. Database errors and exceptions that the registers report
 * are collected in explained and reported, for tests to assert on. Helpers run SQL in transactions
 * of their own, find a model row by a field's text, set cells through the model and count the dark
 * pixels of a drawn cell.
 */
#pragma once
// A demo accounting database, scripted dialogs and the registers' services
// pointed at them.
#include "fixtures/FixtureDatabase.h"
#include "fixtures/FixtureSql.h"
#include "platform/dialogs/DialogService.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "registers/RegisterGrid.h"
#include "registers/RegisterServices.h"
#include "platform/sql/Transaction.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RegistersDbTest : public ::testing::Test {
protected:
    // The default constructor uses these options; subclasses pass other ones through the explicit
    // constructor.
    static qolt::fixtures::FixtureDatabase::Options demo()
    {
        qolt::fixtures::FixtureDatabase::Options o;
        o.demoRows = true;
        return o;
    }

    RegistersDbTest() : RegistersDbTest(demo()) {}
    explicit RegistersDbTest(const qolt::fixtures::FixtureDatabase::Options& options) : db(options) {}

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The reference is taken before reset(), and every hook is assigned after it, so hooks
        // installed by an earlier test never survive into this one.
        auto& s = qolt::registers::RegisterServices::current();
        qolt::registers::RegisterServices::reset();
        s.conexao = [this]() -> qolt::fb::Connection& { return db.connection(); };
        s.trataErroBanco = [this](const QString& m) { explained << m; };
        s.reportException = [this](const std::exception& e) { reported << QString::fromUtf8(e.what()); };
        // Both folders live inside the temporary directory and end in a slash: the tables folder
        // is its TABDEF subfolder, the config folder the directory itself.
        s.tablesFolder = [this] { return folder.path() + QStringLiteral("/TABDEF/"); };
        s.configFolder = [this] { return folder.path() + QStringLiteral("/"); };
    }

    void TearDown() override { qolt::registers::RegisterServices::reset(); }

    qolt::fb::Connection& conn() { return db.connection(); }

    void exec(const QString& sql, const QVariantList& values = {})
    {
        qolt::fixtures::execute(conn(), sql, values);
    }

    // Runs in a transaction of its own, which is committed even for a SELECT. It gives column 0 of
    // the first row, or an invalid QVariant when nothing is fetched.
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        qolt::sql::Transaction tr(conn());
        qolt::fb::Statement st(conn(), sql);
        st.execute(values);
        QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        tr.commit();
        return v;
    }

    // The exercise is locked: the entity lock trigger refuses changes while active.
    void lockExercise() { exec(QStringLiteral("UPDATE CADCLI SET TRAVA = CURRENT_DATE")); }

    bool lockTriggerActive()
    {
        // COALESCE turns a null flag into 0, so a trigger whose flag is null counts as active. A
        // missing trigger yields no row, hence an invalid value, hence false.
        const QVariant v = scalar(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                                 "WHERE RDB$TRIGGER_NAME = 'TU_TABEMPRESA_BLOQUEIO_ENTIDADE'"));
        return v.isValid() && v.toInt() == 0;
    }

    // Row of the model whose `field` holds `value` (-1 when none).
    static int rowWhere(qolt::registers::DataSetTableModel& m, const QString& field, const QString& value)
    {
        // Linear scan that compares as text and returns the first match, so "100" never matches a
        // cell shown as "0100".
        const int col = m.columnOf(field);
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.data(m.index(r, col)).toString() == value)
                return r;
        return -1;
    }

    // Pixels drawn dark (text) in `cell` of a grid as it is drawn now (the grid
    // scrolled to show it).
    static int darkPixels(qolt::registers::RegisterGrid& grid, const QModelIndex& cell)
    {
        // Scrolls first so that visualRect lies inside the viewport and the grab holds the cell's
        // real pixels.
        grid.scrollTo(cell);
        const QImage shot = grid.viewport()->grab(grid.visualRect(cell)).toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark;
    }

    static bool setCell(qolt::registers::DataSetTableModel& m, int row, const QString& field, const QVariant& v)
    {
        return m.setData(m.index(row, m.columnOf(field)), v);
    }

    qolt::fixtures::FixtureDatabase db;
    QTemporaryDir folder;
    qolt::ScriptedDialogService dialogs;
    QStringList explained;  // messages handed to TrataErroBanco
    QStringList reported;   // exceptions handed to the application-wide handler
};
