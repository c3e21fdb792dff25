# Builds the scanner's fixture tree below argv[1] without the scanner's code:
# argv[2] folders of argv[3] files, nested exclusions, dot files, empty files,
# a link loop, links to a file and a folder, a FIFO, a socket, and names that
# the records cannot carry.
import os
import socket
import sys

root = os.fsencode(sys.argv[1])
folders = int(sys.argv[2])
per_folder = int(sys.argv[3])
base_time = 1700000000


def write(path, size, stamp):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'x' * size)
    os.utime(path, ns=(stamp * 10**9 + 123456789, stamp * 10**9 + 987654321))


n = 0
for i in range(folders):
    folder = os.path.join(root, b'd%d' % (i % 7), b's%d' % i)
    for j in range(per_folder):
        n += 1
        ext = [b'txt', b'jpg', b'JPG', b'tmp', b'doc'][n % 5]
        write(os.path.join(folder, b'f%d.%s' % (j, ext)), (n * 37) % 300, base_time + n * 4099)
# Summer and winter times, dot files, empty files, a file without extension.
write(os.path.join(root, b'.hidden.txt'), 5, 1688000000)
write(os.path.join(root, b'.dotdir', b'inner.txt'), 6, 1672000000)
write(os.path.join(root, b'empty.txt'), 0, 1690000000)
write(os.path.join(root, b'd1', b'empty.jpg'), 0, 1690000001)
write(os.path.join(root, b'noext'), 9, 1690000002)
# The excluded folder, nested, and an excluded single file.
for rel in [b'tmp/a.txt', b'tmp/deep/b.jpg', b'tmp/deep/deeper/c.doc', b'd2/cache/tmp/kept.txt']:
    write(os.path.join(root, rel), 11, 1690000003)
write(os.path.join(root, b'd3', b'secret.txt'), 12, 1690000004)
# Names that the records cannot carry.
for rel in [b'pipe|name.txt', b'line\nfeed.txt', b'cr\rname.txt', b'back\\slash.jpg', b'bad\xff.txt',
            b'odd|dir/inside.txt', b'bad\xc0\xafdir/inside.jpg', b'sur\xed\xa0\x80.txt']:
    write(os.path.join(root, rel), 3, 1690000005)
# Links, a FIFO, a socket.
os.symlink(b'..', os.path.join(root, b'd0', b'loop'))
os.symlink(os.path.join(root, b'd1'), os.path.join(root, b'linkdir'))
os.symlink(os.path.join(root, b'noext'), os.path.join(root, b'linkfile.txt'))
os.symlink(b'missing', os.path.join(root, b'dangling.txt'))
os.mkfifo(os.path.join(root, b'fifo.txt'))
here = os.getcwd()
os.chdir(root)
s = socket.socket(socket.AF_UNIX)
s.bind('sock.txt')
s.close()
os.chdir(here)
