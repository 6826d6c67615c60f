#pragma once
#include "fixtures/FixtureTemplate.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/sql/Transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh WIN1252 database in a temporary folder, opened with the embedded engine.
class FbTest : public ::testing::Test {
public:
    // Puts a copy of an empty database at `file` (the database is created
    // once per program and copied), writable.
    static bool copyEmptyDatabase(const QString& file)
    {
        const QString empty = qolt::fixtures::FixtureTemplate::path(QStringLiteral("TEST.FDB"), [](const QString& work) {
            qolt::fb::ConnectionParams p;
            p.user = QStringLiteral("SYSDBA");
            p.database = work + QStringLiteral("/TEST.FDB");
            qolt::fb::Connection::createDatabase(p, 8192, qolt::fb::Connection::Writes::Async);
            return p.database;
        });
        return QFile::copy(empty, file)
               && QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        params.user = QStringLiteral("SYSDBA");
        params.database = m_dir.filePath(QStringLiteral("TEST.FDB"));
        ASSERT_TRUE(copyEmptyDatabase(params.database));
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
