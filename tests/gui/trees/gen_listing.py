#!/usr/bin/env python3
"""Writes a service listing ("listvault" lines) to standard output.

  gen_listing.py mixed          files in versions, mail, address books, malformed lines
  gen_listing.py files COUNT    COUNT file lines, every third path in three versions
  gen_listing.py mail COUNT     COUNT mail lines of client 6 with address books and files

File lines: kind|category|path|r|size|a|b|c|d|date; mail lines:
kind|client|folder|size|subject|sender|date|attachment|id|x.
"""
import sys


def file_line(cat, path, size, date):
    return "0|%s|%s|r|%d|a|b|c|d|%s\n" % (cat, path, size, date)


def mail_line(client, folder, size, subject, sender, date, attached):
    return "1|%s|%s|%d|%s|%s|%s|%s|id|x\n" % (client, folder, size, subject, sender, date, attached)


def mixed():
    out = []
    out.append(file_line(4, "rapport.doc", 300, "2020-03-01 10:00:00"))
    out.append(file_line(4, "rapport.doc", 200, "2020-02-01 10:00:00"))
    out.append(file_line(4, "rapport.doc", 100, "2020-01-01 10:00:00"))
    out.append(file_line(4, "photos/ete.jpg", 5000, "2019-07-01 12:00:00"))
    out.append(file_line(2, "note.txt", 7, "2021-05-05 08:30:00  "))
    out.append(file_line(0, "/home/u/a/x", 1, "2020-01-01 00:00:00"))
    out.append(file_line(0, "/home/u/A/y", 2, "2020-01-01 00:00:00"))
    out.append(file_line(0, "/home/u/a/z", 3, "2020-01-01 00:00:00"))
    out.append(file_line(0, "//home/u/b.txt", 4, "2020-01-01 00:00:00"))
    out.append("0|4|court.txt|r|9|a|b|c|d\n")                           # 9 fields: no row
    out.append(file_line(7, "inconnu.txt", 11, "2020-01-01 00:00:00"))  # unknown category
    out.append("\n")
    out.append("seul\n")
    out.append("0|4||x|r|5|a|b|c|d|2020-01-01 00:00:00\n")               # escaped "||" in the key
    out.append(mail_line(8, "Inbox", 10, "Bonjour", "ami@example.org", "2020-01-02 10:00:00", 1))
    out.append(mail_line(8, "Inbox", 11, "Facture", "shop@example.org", "03/04/21 09:15", 0))
    out.append(mail_line(8, "Inbox2", 12, "Autre", "b@example.org", "2020-01-03 10:00:00", 0))
    out.append(mail_line(8, "Inbox/Sub", 13, "Profond", "c@example.org", "2020-01-04 10:00:00", 0))
    out.append(mail_line(8, "$$Address Book", 40, "#mailwab", "carnet", "2020-06-01 10:00:00", 0))
    out.append(mail_line(8, "$$Address Book", 30, "#mailwab", "carnet", "2020-05-01 10:00:00", 0))
    out.append(mail_line(8, "Parametres", 50, "#mailconf", "config", "2020-06-01 10:00:00", 0))
    out.append("1|8|Inbox|5|court\n")                                   # mail line of 5 fields
    out.append(mail_line(3, "Inbox", 99, "Inconnu", "x", "2020-01-01 10:00:00", 0))  # unknown client
    return "".join(out)


def files(count):
    out = []
    n = 0
    while len(out) < count:
        path = "d%03d/sous/f%06d.txt" % (n % 200, n)
        for v in range(3 if n % 3 == 0 else 1):
            if len(out) < count:
                out.append(file_line(4, path, 1000 + n + v, "2020-01-%02d 10:00:00" % (28 - v)))
        n += 1
    return "".join(out)


def mail(count):
    out = []
    n = 0
    while len(out) < count:
        if n % 50 == 0:
            out.append(mail_line(6, "$$Address Book", 10 + n, "#mailwab", "carnet", "2020-06-01 10:00:00", 0))
        elif n % 50 == 1:
            out.append(file_line(4, "doc%06d.txt" % n, n, "2020-01-01 10:00:00"))
        else:
            out.append(mail_line(6, "Inbox/f%03d" % (n % 100), n, "Sujet %d" % n, "a@b.c",
                                 "2020-01-02 10:00:00", n % 2))
        n += 1
    return "".join(out)


def main():
    kind = sys.argv[1]
    text = {"mixed": lambda: mixed(), "files": lambda: files(int(sys.argv[2])),
            "mail": lambda: mail(int(sys.argv[2]))}[kind]()
    sys.stdout.buffer.write(text.encode("utf-8"))


main()
