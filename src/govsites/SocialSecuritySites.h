#pragma once

// The commands that open the social-security and employment-agency pages logged in for the
// client, filling the hiring and leaving notifications from the command's keys.
#include "govsites/SocialSecurityPages.h"

namespace telvaran {

class CommandContext;

// Opens the wait window, runs the page's worker and waits for it (the command's handler).
void OpenSocialSecuritySite(const CommandContext& Context, TWebSite WebSite);
void OpenEmploymentAgencySite(const CommandContext& Context, TWebSite WebSite);

// The workers; they read the keys of the record's section of the command file.
void ThreadOpenSGK(const CommandContext& Context, const TOpenSGKRec& Rec);
void ThreadOpenVizite(const CommandContext& Context, const TOpenSGKRec& Rec);
void ThreadOpenIsKur(const CommandContext& Context, const TOpenIsKurRec& Rec);

// Registers CmdSSKSitesi ... CmdIsKurSitesi.
void InstallSocialSecuritySites();

} // namespace telvaran
