#pragma once

#include "app/CentreFixture.h"
#include "support/Process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A Thunderbird folder made by mailgen.py in $HOME/.thunderbird/ (where the
// program looks for profiles.ini), with the application centre started for
// the temporary folder.
class ThunderbirdTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        StartCentre();
    }

    QString TbFolder() const { return env.UserHome() + QStringLiteral(".thunderbird/"); }

    // Runs the generator with extra options; the manifest's object.
    QJsonObject Generate(const QStringList& options = {})
    {
        const ProgramResult gen = RunProgram(
            PythonProgram(), QStringList{qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py",
                                         "thunderbird", "--out", TbFolder()} + options);
        EXPECT_EQ(gen.exitCode, 0) << gen.err.toStdString();
        manifest = QJsonDocument::fromJson(ReadAll(TbFolder() + "manifest.json")).object();
        return manifest;
    }
    QString Profile() const { return manifest["profile"].toString() + "/"; }
    QString Local() const { return manifest["local"].toString(); }
    QString Pop() const { return manifest["pop"].toString(); }

    QJsonObject manifest;
};
