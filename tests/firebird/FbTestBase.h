#pragma once
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/sql/Transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh WIN1252 database in a temporary folder, opened with the embedded engine.
class FbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        params.database = m_dir.filePath(QStringLiteral("TEST.FDB"));
        params.user = QStringLiteral("SYSDBA");
        qolt::fb::Connection::createDatabase(params, 8192, qolt::fb::Connection::Writes::Async);
        conn.open(params);
    }

    // Runs `sql` with `values` in a transaction of its own.
    void run(const QString& sql, const QVariantList& values = {})
    {
        qolt::sql::Transaction tr(conn);
        qolt::fb::Statement st(conn, sql);
        st.execute(values);
        tr.commit();
    }

    // First column of the first row of `sql`.
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        qolt::sql::Transaction tr(conn);
        qolt::fb::Statement st(conn, sql);
        st.execute(values);
        QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        tr.commit();
        return v;
    }

    QTemporaryDir m_dir;
    qolt::fb::ConnectionParams params;
    qolt::fb::Connection conn;
};
