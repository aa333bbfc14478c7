// lumivane-batch against a loopback HTTPS server with a self-signed certificate.
#include "tests/support/TempDir.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace lumivane::test {
namespace {

// A fresh key and a certificate for 127.0.0.1 that signs itself, as PEM files.
void writeSelfSigned(const std::string& certPath, const std::string& keyPath)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    ASSERT_TRUE(key && cert);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // notBefore is set an hour back and notAfter a day ahead, so the certificate is within its
    // validity period for as long as any test run lasts.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer name is the subject name and the certificate is signed with its own key, so no
    // certificate authority vouches for it.
    X509_set_issuer_name(cert.get(), name);
    // X509_sign returns the signature length, which is zero or less on failure.
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
    std::unique_ptr<FILE, decltype(&std::fclose)> certFile(
        std::fopen(certPath.c_str(), "w"), std::fclose);
    std::unique_ptr<FILE, decltype(&std::fclose)> keyFile(
        std::fopen(keyPath.c_str(), "w"), std::fclose);
    ASSERT_TRUE(certFile && keyFile);
    ASSERT_EQ(PEM_write_X509(certFile.get(), cert.get()), 1);
    // A null cipher writes the key unencrypted, so the server can load it without a passphrase.
    ASSERT_EQ(
        PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
}

class SelfSignedSite {
public:
    explicit SelfSignedSite(const TempDir& dir)
    {
        // Both PEM files must exist before the SSLServer constructor reads them.
        writeSelfSigned(dir.file("cert.pem"), dir.file("key.pem"));
        m_server = std::make_unique<httplib::SSLServer>(
            dir.file("cert.pem").c_str(), dir.file("key.pem").c_str());
        m_server->set_keep_alive_max_count(1);
        m_server->Get("/", [](const httplib::Request&, httplib::Response& response) {
            // No margin and a pure green background, so any thumbnail of the page should come out
            // uniformly green.
            response.set_content(
                "<html><body style='margin:0;background:#00ff00'></body></html>", "text/html");
        });
        // The port is chosen and bound before the listening thread starts, so url() is valid as
        // soon as the constructor returns.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // Waits until the server is running, so the batch run's first connection does not reach a
        // port nobody is listening on.
        while (!m_server->is_running())
            std::this_thread::yield();
    }
    // stop() must come first: it makes listen_after_bind return, and without it join() would wait
    // forever.
    ~SelfSignedSite()
    {
        m_server->stop();
        m_thread.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(BatchTls, ASelfSignedCertificateIsAnErrorUnlessInsecureAcceptsIt)
{
    TempDir dir;
    SelfSignedSite site(dir);
    writeFile(dir.file("list.txt"), site.url() + "\n");
    // The same list is run twice: first the certificate must be refused, then --insecure must let
    // the page load.
    for (const bool insecure : {false, true}) {
        SCOPED_TRACE(insecure ? "--insecure" : "without --insecure");
        std::vector<std::string> args {"--folder", dir.file("out"), "--format", "bmp", "--quiet",
            "--no-skip", "--report", dir.file("report.csv"), dir.file("list.txt")};
        if (insecure)
            args.insert(args.begin(), "--insecure");
        const ProgramResult result = runBatch(args);
        // A failed row makes the batch exit with 1.
        EXPECT_EQ(result.exitCode, insecure ? 0 : 1) << result.err;
        const auto rows = readReport(dir.file("report.csv"));
        // One header row and one row for the single address.
        ASSERT_EQ(rows.size(), 2u);
        if (!insecure) {
            EXPECT_EQ(rows[1][3], "Error");
            // rfind with position 0 is a prefix test: the error text must start with this phrase.
            EXPECT_EQ(rows[1][6].rfind("certificate not accepted: ", 0), 0u) << rows[1][6];
            EXPECT_NE(rows[1][6].find("ERR_CERT_AUTHORITY_INVALID"), std::string::npos);
            continue;
        }
        ASSERT_EQ(rows[1][3], "Success") << rows[1][6];
        const Bitmap32 thumbnail = readBmp32(rows[1][4]);
        // The average over the 200 by 150 area from the top-left corner must be close to pure
        // green.
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 0, 200, 150), 0x00FF00));
    }
}

} // namespace
} // namespace lumivane::test
