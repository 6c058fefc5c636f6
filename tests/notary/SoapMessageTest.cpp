// Envelopes out and in: escaping, the SOAP 1.2 shape, and what a response may not do to the parser.
#include "notary/SoapMessage.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

const char* const kNs = "http://example.org/ns/";

// Header and body are inserted as raw markup, so callers escape their own text, and an empty
// header leaves out the Header element. The XML declaration is 38 characters long, and the entity
// cases cut it off with substr(38) to put a DOCTYPE in its place; changing it means changing that
// number too.
std::string respond(const std::string& header, const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"") + kSoap12Namespace +
           "\">" + (header.empty() ? "" : "<s:Header>" + header + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

TEST(SoapEnvelope, ValuesSurviveTheRoundTripEscaped) {
    XmlElement op{"Islem", {}, {}};
    // Holds markup, an entity already written out, both quotes, a CDATA end and letters outside
    // ASCII. "&amp;" has to come back as these five characters, not as a single "&".
    const std::string hostile = "<a>&amp; \"q\" 'x' ]]> Çğİış €";
    op.add("Deger", hostile);
    // add() gives back the new child, so the second call nests Ic inside Kayit, where value()
    // finds it by the path "Kayit/Ic".
    op.add("Kayit").add("Ic", "1");
    XmlElement header{"Baslik", {}, {}};
    header.add("NPSBelgeNO", "42");
    const std::string envelope = BuildEnvelope(kNs, {header}, op);
    EXPECT_EQ(envelope.find("<a>"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("encoding=\"UTF-8\""), std::string::npos) << envelope;

    const std::optional<SoapEnvelope> parsed = ParseEnvelope(envelope);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Body.Name, "Islem");
    EXPECT_EQ(parsed->Body.value("Deger"), hostile);
    EXPECT_EQ(parsed->Body.value("Kayit/Ic"), "1");
    ASSERT_EQ(parsed->Headers.size(), 1u);
    EXPECT_EQ(parsed->Headers[0].value("NPSBelgeNO"), "42");
    EXPECT_FALSE(parsed->isFault());
}

TEST(SoapEnvelope, ReadsHeadersBodiesAndFaults) {
    // Elements are looked up by plain name although they sit in the namespace "urn:x". Body is the
    // element inside s:Body, so paths start below IslemResponse. CDATA is returned as plain text,
    // and a path that does not exist gives an empty string.
    const auto parsed = ParseEnvelope(respond(
        "<ServisHataHeader xmlns=\"urn:x\"><ServisHata><Kod>12</Kod><Mesaj>Hata &amp; mesaj</Mesaj></ServisHata>"
        "</ServisHataHeader>",
        "<IslemResponse xmlns=\"urn:x\"><IslemResult><![CDATA[<ham>]]></IslemResult></IslemResponse>"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->Headers.size(), 1u);
    EXPECT_EQ(parsed->Headers[0].value("ServisHata/Kod"), "12");
    EXPECT_EQ(parsed->Headers[0].value("ServisHata/Mesaj"), "Hata & mesaj");
    EXPECT_EQ(parsed->Body.value("IslemResult"), "<ham>");
    EXPECT_EQ(parsed->Body.value("Yok/Hic"), "");

    const auto fault = ParseEnvelope(
        respond("", "<s:Fault><s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text>boom</s:Text>"
                    "</s:Reason></s:Fault>"));
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->isFault());
    // For a fault, Body is the Fault element itself, so the path starts at Reason.
    EXPECT_EQ(fault->Body.value("Reason/Text"), "boom");
}

TEST(SoapEnvelope, RefusesWhatIsNotASoap12Response) {
    // Here b would expand to four times a, 40 characters. So small a result shows that the
    // document is refused for using entities and not for its size.
    const std::string entities = "<!DOCTYPE s:Envelope [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not XML", "HTTP error page"},
        {"cut off", respond("", "<R>").substr(0, 60)},
        {"SOAP 1.1", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/></s:Envelope>"},
        {"no body", std::string("<s:Envelope xmlns:s=\"") + kSoap12Namespace + "\"></s:Envelope>"},
        {"internal entities", "<?xml version=\"1.0\"?>" + entities + respond("", "<R>&b;</R>").substr(38)},
        {"external entity", std::string("<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x SYSTEM "
                                        "\"file:///etc/passwd\">]>") +
                                respond("", "<R>&x;</R>").substr(38)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseEnvelope(c.bytes)) << c.what;
}

} // namespace
} // namespace telvaran
