/*
 * Tests AuthStorage, which keeps the session token in the secure store installed by
 * MemorySecureStore under the single key auth_token. Operations run one at a time in the order
 * they are started, whether or not anyone awaits them, so a later read sees earlier writes and
 * deletes even when the store answers with a delay. Store failures are raised only by the
 * operation that hit them and do not block those queued behind it. Deleting the storage ends
 * queued operations with a failure, while the one already running finishes.
 */
#include "api/auth_storage.h"
#include "memory_secure_store.h"
#include "platform/plugin_registry.h"
#include "test_support.h"

#include "test_main.h"
#include <QtTest>

namespace tst_auth_storage {

class TestAuthStorage : public QObject {
    Q_OBJECT

private slots:
    void roundTripUnderTheOneKey()
    {
        auto store = MemorySecureStore::install();
        AuthStorage storage;
        QCOMPARE(test::await(storage.readToken()), std::nullopt);
        test::await(storage.writeToken("t1"));
        // Exactly one entry, under auth_token, holds the token.
        QCOMPARE(store->values, (QHash<QString, QString>{{"auth_token", "t1"}}));
        test::await(storage.writeToken("t2"));
        QCOMPARE(test::await(storage.readToken()), std::optional<QString>("t2"));
        test::await(storage.clearToken());
        // Clearing removes the entry rather than storing an empty value.
        QVERIFY(store->values.isEmpty());
        QCOMPARE(test::await(storage.readToken()), std::nullopt);
    }

    // Writes and deletes that nobody awaits still run in the order they were
    // started, so a read sees them, also when the store answers slowly.
    void operationsRunInTheOrderStarted_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("immediate store") << 0;
        QTest::newRow("slow store") << 30;
    }

    void operationsRunInTheOrderStarted()
    {
        QFETCH(int, delayMs);
        auto store = MemorySecureStore::install();
        store->values.insert("auth_token", "old");
        store->delayMs = delayMs;
        AuthStorage storage;
        // Neither of these is awaited; the read below still waits behind both.
        storage.writeToken("new");
        storage.clearToken();
        QCOMPARE(test::await(storage.readToken()), std::nullopt);
        storage.clearToken();
        storage.writeToken("latest");
        QCOMPARE(test::await(storage.readToken()), std::optional<QString>("latest"));
        // The call log shows each operation reached the store once, reads included, in the order
        // started.
        QCOMPARE(store->calls,
            (QStringList{"write auth_token", "remove auth_token", "read auth_token", "remove auth_token",
                "write auth_token", "read auth_token"}));
    }

    void storeFailures()
    {
        auto store = MemorySecureStore::install();
        AuthStorage storage;
        store->failWrites = true;
        // A refused write raises the store's own words; a refused delete is not reported.
        QCOMPARE(errorText(test::failureOf(storage.writeToken("t"))), QStringLiteral("the keychain refused the item"));
        QVERIFY(store->values.isEmpty());
        test::await(storage.clearToken());
        store->failReads = true;
        QVERIFY(test::failureOf(storage.readToken()));
        // A failure does not block the operations behind it.
        store->failReads = false;
        store->failWrites = false;
        test::await(storage.writeToken("t"));
        QCOMPARE(test::await(storage.readToken()), std::optional<QString>("t"));

        // A null secure store makes reads and writes fail, while clearing still completes.
        PluginRegistry::instance().registerSecureStore(nullptr);
        QVERIFY(test::failureOf(storage.readToken()));
        QCOMPARE(errorText(test::failureOf(storage.writeToken("x"))), QStringLiteral("no secure store is available"));
        test::await(storage.clearToken());
    }

    void destroyedWhileOperationsWait()
    {
        auto store = MemorySecureStore::install();
        store->delayMs = 20;
        auto* storage = new AuthStorage;
        storage->writeToken("a");
        auto pendingRead = storage->readToken();
        delete storage;
        // The queued read ends instead of waiting for ever; the running write still completes.
        QVERIFY(test::failureOf(std::move(pendingRead)));
        // The write was in flight at deletion, so QTRY waits for it to land in the store.
        QTRY_COMPARE(store->values.value("auth_token"), QStringLiteral("a"));
    }
};

} // namespace tst_auth_storage

VORNICK_TEST_GUILESS_MAIN(tst_auth_storage, TestAuthStorage)
#include "tst_auth_storage.moc"
