# Writes the islands extract from the mapdata package's "nzHires" database: every named island
# and islet of the box (the two main islands left out), as places of unknown population, each at
# a point inside the largest of its outlines.
# usage: Rscript islands.R HEADER > islands.txt
args <- commandArgs(trailingOnly = TRUE)
library(mapdata)
m <- map("nzHires", plot = FALSE, fill = TRUE)
# The polygons are separated by NA rows, in the order of their names.
breaks <- c(0, which(is.na(m$x)), length(m$x) + 1)

# The database's names run from the big island out: "South Island:Chetwode Islands:Te Kakaho
# Island". The last named part is the island's own; a group given only by its name ("Te Pahi
# Islands:") is named as the group, an unnamed islet (a number) not at all.
# The main islands are only the prefix of their islets' names (Stewart Island's own outline is
# "Stewart Island/Rakiura").
mains <- c("North Island", "South Island", "Stewart Island")
own_name <- function(full) {
  parts <- strsplit(full, ":", fixed = TRUE)[[1]]
  parts <- trimws(parts[nchar(trimws(parts)) > 0])
  last <- sub("Island Island$", "Island", parts[length(parts)])
  if (grepl("^[0-9]+$", last) || last %in% mains) NA else last
}

# The shoelace terms of an outline: twice its signed area is their sum.
shoelace <- function(x, y) x * c(y[-1], y[1]) - c(x[-1], x[1]) * y
area <- function(x, y) abs(sum(shoelace(x, y))) / 2

inside <- function(px, py, x, y) {
  n <- length(x); j <- c(n, seq_len(n - 1))
  crosses <- ((y > py) != (y[j] > py)) & (px < (x[j] - x) * (py - y) / (y[j] - y) + x)
  sum(crosses) %% 2 == 1
}

# The centre of the outline's area where that lies inside; otherwise the middle of the widest
# stretch of land on its parallel, so that a crescent's name stands on it.
point_inside <- function(x, y) {
  x1 <- c(x[-1], x[1]); y1 <- c(y[-1], y[1]); w <- shoelace(x, y)
  if (abs(sum(w)) < 1e-12) {
    cx <- mean(x); cy <- mean(y)
  } else {
    cx <- sum((x + x1) * w) / (3 * sum(w)); cy <- sum((y + y1) * w) / (3 * sum(w))
  }
  if (inside(cx, cy, x, y)) return(c(cx, cy))
  n <- length(x); j <- c(n, seq_len(n - 1))
  at <- (y > cy) != (y[j] > cy)
  xs <- sort((x[j] - x)[at] * (cy - y[at]) / (y[j] - y)[at] + x[at])
  if (length(xs) < 2) return(c(cx, cy))
  starts <- xs[seq(1, length(xs) - 1, by = 2)]; ends <- xs[seq(2, length(xs), by = 2)]
  k <- which.max(ends - starts)
  c((starts[k] + ends[k]) / 2, cy)
}

# Outlines of one name lie together (a group's islets) or far apart (many a "Goat Island"): those
# within 0.1 degree are one place, named at its biggest outline.
places <- list()
for (i in seq_along(m$names)) {
  name <- own_name(m$names[i])
  if (is.na(name))
    next
  at <- (breaks[i] + 1):(breaks[i + 1] - 1)
  x <- m$x[at]; y <- m$y[at]
  if (min(x) < 166 || max(x) > 179 || min(y) < -48.5 || max(y) > -34)
    next
  a <- area(x, y); p <- point_inside(x, y)
  k <- Position(function(q) q$name == name && max(abs(q$at - p)) < 0.1, places)
  if (is.na(k))
    places[[length(places) + 1]] <- list(name = name, area = a, at = p)
  else if (a > places[[k]]$area)
    places[[k]] <- list(name = name, area = a, at = p)
}
# The biggest first, as the names are placed.
places <- places[order(-sapply(places, function(q) q$area), sapply(places, function(q) q$name))]
# A group drawn as one of its islands' outlines ("Passage Islands", "Chalky Island") would put
# two names on one point: the bigger keeps it.
cat("# ", args[1], "\n", sep = "")
taken <- character(0)
for (q in places) {
  line <- sprintf("%.5f\t%.5f", q$at[1], q$at[2])
  if (line %in% taken)
    next
  taken <- c(taken, line)
  cat(line, "\t0\t", q$name, "\n", sep = "")
}
