// Mozilla User Preferences
user_pref("mail.server.server1.directory", "/tmp/x/tb/Profiles/abc.default/Mail/Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server2.directory", "/tmp/x/tb/Profiles/abc.default/Mail/pop.example.org");
user_pref("mail.server.server2.name", "pop.example.org");
user_pref("mail.server.server2.type", "pop3");
user_pref("mail.server.server3.directory", "/tmp/x/tb/Profiles/abc.default/ImapMail/imap");
user_pref("mail.server.server3.name", "imap.example.org");
user_pref("mail.server.server3.type", "imap");
user_pref("mail.server.server4.name", "say \"hi");
user_pref("mail.server.server4.type", "pop3");
