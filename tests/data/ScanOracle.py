# The files that a scan of argv[1] must list, from find (no link followed,
# regular files only), without the folders given as -prune paths in argv[2:]
# and without the names that the records cannot carry: one line per file,
# "path<TAB>size<TAB>yyyy-MM-dd hh:mm:ss" in local time, sorted.
import os
import subprocess
import sys
import time

root = sys.argv[1]
args = ['find', root]
for prune in sys.argv[2:]:
    args += ['-path', prune, '-prune', '-o']
args += ['-type', 'f', '-print0']
out = subprocess.run(args, capture_output=True, check=True).stdout
lines = []
for path in out.split(b'\0'):
    if not path or any(c in path for c in (b'|', b'\r', b'\n', b'\\')):
        continue
    try:
        text = path.decode('utf-8')
    except UnicodeDecodeError:
        continue
    st = os.lstat(path)
    lines.append('%s\t%d\t%s' % (text, st.st_size, time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(st.st_mtime))))
sys.stdout.write(''.join(l + '\n' for l in sorted(lines)))
