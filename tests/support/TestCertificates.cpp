/*
 * Runs one shell script in which openssl makes two self-signed authorities and a server key, then
 * signs the server's request with the first authority. Failure is kept as a flag instead of
 * thrown, so a test has to ask made() before using the files.
 */
#include "support/TestCertificates.h"

#include "platform/Process.h"

namespace telvaran::test {

TestCertificates::TestCertificates() {
    const std::string script = R"SH(
set -e
cd "$1"
ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$1.key" -out "$1.crt" \
    -days 30 -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign
}
ca ca "Telvaran Test CA"
ca other-ca "Unrelated Test CA"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key -out server.csr \
  -subj /CN=localhost
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > server.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 \
  -extfile server.ext -out server.crt
cat server.crt server.key > server.pem
)SH";
    // After -c, "sh" becomes $0 and the folder $1. With set -e the first failing command ends the
    // script with a non-zero status.
    fMade = RunProcessToFile("/bin/sh", {"-c", script, "sh", fDir.path().string()},
                             (fDir / "openssl.log").string()) == 0;
}

const TestCertificates& TestCertificates::Shared() {
    static const TestCertificates certificates;
    return certificates;
}

} // namespace telvaran::test
