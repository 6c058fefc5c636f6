#pragma once

// The keys of the document commands: "SablonDoldur", "XMLDoldur" and "PUBAktarim".
namespace telvaran {

struct CommandKeyTable;

const CommandKeyTable& FillTplCommandKeys();    // "SablonDoldur"
const CommandKeyTable& FillXmlCommandKeys();    // "XMLDoldur"
const CommandKeyTable& PUBAktarimCommandKeys(); // "PUBAktarim"

// Makes them known to the command-file checker.
void RegisterDocumentsCommandKeys();

} // namespace telvaran
