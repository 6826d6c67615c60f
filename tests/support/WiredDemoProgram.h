#pragma once
// The program as it starts on a demo installation: the demo exercise made in a
// temporary folder that stands as the program's folder, the main window created
// and wired as at start-up, and its connection open on the exercise's database.
#include "app/AppConfig.h"
#include "platform/system/AppLifecycle.h"
#include "app/MainWindow.h"
#include "app/ShellWiring.h"
#include "fixtures/DemoExercise.h"
#include "registers/RegisterServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class WiredDemoProgram : public ::testing::Test {
protected:
    // Runs after the installation is made and before the window exists: a test
    // changes the installation (its configuration) here.
    virtual void prepareInstallation() {}

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/inst/");
        qolt::fixtures::DemoExercise::createThrowaway(root);
        prepareInstallation();
        qolt::app::setProgramFolderOverride(root);
        qolt::app::setProgramFileOverride(root + QStringLiteral("vukqx"));
        qolt::app::resetTermination();
        window = makeWindow();
        ASSERT_TRUE(window->Conexao.open());
    }

    // A main window as at start-up: wired, its connection set to the
    // installation's database (not opened yet).
    std::unique_ptr<qolt::app::TFrmPrincipalvukqx> makeWindow() const
    {
        auto w = std::make_unique<qolt::app::TFrmPrincipalvukqx>();
        qolt::app::wireMainWindow(*w);
        w->Conexao.beforeConnect = nullptr;
        w->Conexao.params().database = root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
        w->Conexao.params().user = QStringLiteral("SYSDBA");
        return w;
    }

    void TearDown() override
    {
        window.reset();
        qolt::registers::RegisterServices::reset();
        qolt::app::setProgramFolderOverride({});
        qolt::app::setProgramFileOverride({});
        qolt::app::resetTermination();
        // Showing the window titles the application "VUK/QX (Vrs: ...)"; the
        // tests that follow in this process make their temporary folders under
        // the name the program had before.
        QCoreApplication::setApplicationName(m_applicationName);
    }

    const QString m_applicationName = QCoreApplication::applicationName();
    QTemporaryDir tmp;
    QString root; // the installation's folder, with its trailing separator
    std::unique_ptr<qolt::app::TFrmPrincipalvukqx> window;
};
