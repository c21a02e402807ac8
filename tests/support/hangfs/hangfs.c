// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

/* A file system that stops answering, as a dead network share does: mounted at the
 * directory given, it answers for its root (its attributes, statfs) but never answers a
 * lookup or an opendir, so every path below the root blocks whoever looks at it. SIGUSR1
 * makes it answer from then on, the blocked requests included: every name is then an
 * empty directory of its own. Given a second directory, the mirror, it shows that one's
 * files and folders instead once it answers, read only (a name the mirror lacks does not
 * exist; a folder lists nothing), so a program on the share can be run once the share
 * answers. With --hold-root it does not answer for its root either, so a look at the mount
 * point itself (a stat, a statfs) blocks too, as on a share whose server is gone. It ends,
 * unmounting, on SIGTERM or SIGINT. Used by the checks only. */
#define _GNU_SOURCE
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* Each answered lookup is a directory with a number of its own: one number for all
 * would make a path of two names a loop of directories. */
static fuse_ino_t next_ino = 2;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int released = 0;
static int hold_root = 0;
/* Requests held unanswered: lookups (of a name in the folder ino), opendirs, and with
 * --hold-root the root's attributes and statfs. */
enum request { LOOKUP, OPENDIR, GETATTR, STATFS };
struct held {
    fuse_req_t req;
    enum request kind;
    fuse_ino_t ino;
    char* name;
    struct held* next;
};
static struct held* holding = NULL;
static struct fuse_session* session = NULL;

/* With a mirror: the mirror's path of each number given out, the root's first. */
static const char* mirror = NULL;
static char** mirror_paths = NULL;
static size_t mirror_count = 0;

static void directory_attributes(struct stat* st, fuse_ino_t ino)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
}

/* The number of a path of the mirror, the same for each look at it; 0 when out of memory.
 * Called with the lock held. */
static fuse_ino_t mirror_ino(const char* path)
{
    for (size_t i = 0; i < mirror_count; ++i)
        if (strcmp(mirror_paths[i], path) == 0)
            return i + 1;
    char** grown = realloc(mirror_paths, (mirror_count + 1) * sizeof *grown);
    if (!grown)
        return 0;
    mirror_paths = grown;
    mirror_paths[mirror_count] = strdup(path);
    if (!mirror_paths[mirror_count])
        return 0;
    return ++mirror_count;
}

/* The mirror's path of a number, or NULL. Called with the lock held. */
static const char* mirror_path(fuse_ino_t ino)
{
    return ino >= 1 && ino <= mirror_count ? mirror_paths[ino - 1] : NULL;
}

static void answer_from_mirror(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    pthread_mutex_lock(&lock);
    const char* folder = mirror_path(parent);
    char* path = NULL;
    if (folder && asprintf(&path, "%s/%s", folder, name) < 0)
        path = NULL;
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    int error = path ? 0 : ENOMEM;
    if (!error && lstat(path, &entry.attr) != 0)
        error = errno;
    if (!error && !(entry.ino = mirror_ino(path)))
        error = ENOMEM;
    pthread_mutex_unlock(&lock);
    free(path);
    if (error) {
        fuse_reply_err(req, error);
        return;
    }
    entry.attr.st_ino = entry.ino;
    fuse_reply_entry(req, &entry);
}

static void answer_getattr(fuse_req_t req, fuse_ino_t ino)
{
    struct stat st;
    directory_attributes(&st, ino);
    if (mirror && ino != FUSE_ROOT_ID) {
        pthread_mutex_lock(&lock);
        const char* path = mirror_path(ino);
        const int error = !path ? ENOENT : lstat(path, &st) != 0 ? errno : 0;
        pthread_mutex_unlock(&lock);
        if (error) {
            fuse_reply_err(req, error);
            return;
        }
        st.st_ino = ino;
    }
    fuse_reply_attr(req, &st, 0);
}

static void answer(fuse_req_t req, enum request kind, fuse_ino_t parent, const char* name)
{
    if (kind == GETATTR) {
        answer_getattr(req, parent);
        return;
    }
    if (kind == STATFS) {
        struct statvfs sv;
        memset(&sv, 0, sizeof sv);
        sv.f_bsize = 512;
        sv.f_namemax = 255;
        fuse_reply_statfs(req, &sv);
        return;
    }
    if (kind == OPENDIR) {
        struct fuse_file_info fi;
        memset(&fi, 0, sizeof fi);
        fuse_reply_open(req, &fi);
        return;
    }
    if (mirror) {
        answer_from_mirror(req, parent, name);
        return;
    }
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    pthread_mutex_lock(&lock);
    entry.ino = next_ino++;
    pthread_mutex_unlock(&lock);
    directory_attributes(&entry.attr, entry.ino);
    fuse_reply_entry(req, &entry);
}

static void hold_or_answer(fuse_req_t req, enum request kind, fuse_ino_t parent, const char* name)
{
    pthread_mutex_lock(&lock);
    if (!released) {
        struct held* h = malloc(sizeof *h);
        char* kept = name ? strdup(name) : NULL;
        if (h && (kept || !name)) {
            h->req = req;
            h->kind = kind;
            h->ino = parent;
            h->name = kept;
            h->next = holding;
            holding = h;
            pthread_mutex_unlock(&lock);
            return;
        }
        free(h);
        free(kept);
    }
    pthread_mutex_unlock(&lock);
    answer(req, kind, parent, name);
}

static void hangfs_lookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    hold_or_answer(req, LOOKUP, parent, name);
}

static void hangfs_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)fi;
    if (hold_root && ino == FUSE_ROOT_ID) {
        hold_or_answer(req, GETATTR, ino, NULL);
        return;
    }
    answer_getattr(req, ino);
}

static void hangfs_statfs(fuse_req_t req, fuse_ino_t ino)
{
    if (hold_root) {
        hold_or_answer(req, STATFS, ino, NULL);
        return;
    }
    answer(req, STATFS, ino, NULL);
}

static void hangfs_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    (void)fi;
    hold_or_answer(req, OPENDIR, 0, NULL);
}

/* Files exist only in the mirror, read from its files. */
static void hangfs_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    if (!mirror) {
        fuse_reply_open(req, fi);
        return;
    }
    pthread_mutex_lock(&lock);
    const char* path = mirror_path(ino);
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    const int error = !path ? ENOENT : errno;
    pthread_mutex_unlock(&lock);
    if (fd < 0) {
        fuse_reply_err(req, error);
        return;
    }
    fi->fh = (uint64_t)fd;
    fuse_reply_open(req, fi);
}

static void hangfs_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info* fi)
{
    (void)ino;
    if (!mirror) {
        fuse_reply_err(req, ENOSYS);
        return;
    }
    char* buffer = malloc(size ? size : 1);
    if (!buffer) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    const ssize_t n = pread((int)fi->fh, buffer, size, off);
    if (n < 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_buf(req, buffer, (size_t)n);
    free(buffer);
}

static void hangfs_release(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    if (mirror)
        close((int)fi->fh);
    fuse_reply_err(req, 0);
}

static void hangfs_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info* fi)
{
    (void)ino;
    (void)size;
    (void)off;
    (void)fi;
    fuse_reply_buf(req, NULL, 0);
}

static const struct fuse_lowlevel_ops operations = {
    .lookup = hangfs_lookup,
    .getattr = hangfs_getattr,
    .statfs = hangfs_statfs,
    .opendir = hangfs_opendir,
    .readdir = hangfs_readdir,
    .open = hangfs_open,
    .read = hangfs_read,
    .release = hangfs_release,
};

static int release_pipe[2];

static void release_requested(int signal_number)
{
    (void)signal_number;
    const char byte = 'r';
    (void)!write(release_pipe[1], &byte, 1);
}

/* Waits for SIGUSR1, then answers everything from then on. */
static void* releaser(void* unused)
{
    (void)unused;
    char byte;
    while (read(release_pipe[0], &byte, 1) < 0 && errno == EINTR) { }
    pthread_mutex_lock(&lock);
    released = 1;
    struct held* h = holding;
    holding = NULL;
    pthread_mutex_unlock(&lock);
    while (h) {
        struct held* next = h->next;
        answer(h->req, h->kind, h->ino, h->name);
        free(h->name);
        free(h);
        h = next;
    }
    fprintf(stderr, "hangfs: released\n");
    return NULL;
}

int main(int argc, char** argv)
{
    const char* positional[2] = { NULL, NULL };
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--hold-root") == 0)
            hold_root = 1;
        else if (count < 2)
            positional[count++] = argv[i];
        else
            count = 3;
    }
    if (count < 1 || count > 2) {
        fprintf(stderr, "usage: hangfs MOUNTPOINT [MIRROR] [--hold-root]\n");
        return 2;
    }
    if (count == 2) {
        mirror = positional[1];
        if (mirror_ino(mirror) != FUSE_ROOT_ID)
            return 1;
    }
    char* fuse_argv[] = { argv[0], "-o", "fsname=hangfs,subtype=hangfs", NULL };
    struct fuse_args args = FUSE_ARGS_INIT(3, fuse_argv);
    session = fuse_session_new(&args, &operations, sizeof operations, NULL);
    if (!session)
        return 1;
    if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, positional[0]) != 0) {
        fuse_session_destroy(session);
        return 1;
    }
    if (pipe(release_pipe) != 0)
        return 1;
    signal(SIGUSR1, release_requested);
    /* The releaser takes no signal: SIGTERM must reach the thread that reads requests,
     * whose read it interrupts, or the loop would wait for one more request forever. */
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t thread;
    pthread_create(&thread, NULL, releaser, NULL);
    pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &before, NULL);
    fprintf(stderr, "hangfs: mounted\n");
    const int result = fuse_session_loop(session);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    return result < 0 ? 1 : 0;
}
