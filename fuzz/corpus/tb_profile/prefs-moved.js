// Mozilla User Preferences
user_pref("mail.server.server1.directory", "/home/u/.thunderbird/old.default/Mail/Local Folders");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server2.directory", "/home/u/.thunderbird/old.default/Mail/pop.example.org");
user_pref("mail.server.server2.directory-rel", "[ProfLD]Mail/pop.example.org");
user_pref("mail.server.server2.name", "pop.example.org");
user_pref("mail.server.server2.type", "pop3");
user_pref("mail.server.server3.directory-rel", "[ProfD]");
user_pref("mail.server.server3.type", "pop3");
