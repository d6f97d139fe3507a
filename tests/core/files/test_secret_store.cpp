/*
 * Checks the two secret stores. FileSecretStore keeps named values in one file;
 * KeychainSecretStore uses the session's credential store when one answers and otherwise a
 * FileSecretStore handed to it. The file store is taken through store, overwrite, remove and
 * reopen, its file must grant nothing to group or others, and lines appended to the file that it
 * cannot parse must leave the stored values readable. For the keychain store an environment
 * variable says which backend the run expects, and the value has to be found in that one place
 * only.
 */
#include "core/files/secret_store.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs against whatever credential store the session offers: the test command starts a
// real Secret Service for one run and none for the other.
class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileStoreKeepsSecretsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/secrets"));
        // The path's "sub" folder does not exist yet, so storing must create it.
        FileSecretStore store(path);
        QCOMPARE(store.load(QStringLiteral("a")), std::nullopt);
        QVERIFY(store.store(QStringLiteral("a"), QStringLiteral("eins=;\nzwei")));
        QVERIFY(store.store(QStringLiteral("b"), QStringLiteral("drei")));
        QVERIFY(store.store(QStringLiteral("a"), QStringLiteral("neu")));
        QCOMPARE(store.load(QStringLiteral("a")), std::optional<QString>(QStringLiteral("neu")));
        QCOMPARE(store.load(QStringLiteral("b")), std::optional<QString>(QStringLiteral("drei")));
        // 0x0077 covers the group and other permission bits; the result must be empty, leaving
        // access to the owner only.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        QVERIFY(store.remove(QStringLiteral("a")));
        QCOMPARE(store.load(QStringLiteral("a")), std::nullopt);
        // A new instance on the same path reads the file afresh, so "drei" must have been
        // persisted and not just held in memory.
        QCOMPARE(FileSecretStore(path).load(QStringLiteral("b")),
            std::optional<QString>(QStringLiteral("drei")));

        // A damaged file loses nothing it cannot read and breaks nothing.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("%%% ***\n \nnur-ein-schluessel\n");
        f.close();
        QCOMPARE(store.load(QStringLiteral("b")), std::optional<QString>(QStringLiteral("drei")));
    }

    void keychainOrFallbackKeepsTheSecret()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secrets"));
        const QString service
            = QStringLiteral("DomoviaNX-Test-%1").arg(QCoreApplication::applicationPid());
        KeychainSecretStore store(service, std::make_unique<FileSecretStore>(file), 3000);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(store.store(QStringLiteral("EMAIL/MailPassw"), QStringLiteral("geheim")));
        QCOMPARE(store.load(QStringLiteral("EMAIL/MailPassw")),
            std::optional<QString>(QStringLiteral("geheim")));
        // Storing and loading must finish within 10 seconds even when the credential store does
        // not answer.
        QVERIFY(timer.elapsed() < 10000);
        const bool expectKeychain = qEnvironmentVariableIntValue("DOMOVIA_EXPECT_KEYCHAIN") == 1;
        QCOMPARE(store.usingKeychain(), expectKeychain);
        // The secret is in exactly one place.
        QCOMPARE(QFile::exists(file), !expectKeychain);
        if (expectKeychain) {
            // A second store under the same service name must find the value, so it was kept in
            // the keychain and not only in the first object.
            KeychainSecretStore again(service, std::make_unique<FileSecretStore>(file), 3000);
            QCOMPARE(again.load(QStringLiteral("EMAIL/MailPassw")),
                std::optional<QString>(QStringLiteral("geheim")));
        }
        QVERIFY(store.remove(QStringLiteral("EMAIL/MailPassw")));
        QCOMPARE(store.load(QStringLiteral("EMAIL/MailPassw")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
