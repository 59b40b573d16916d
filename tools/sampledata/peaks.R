# Writes the peaks extract from spData's nz_height (LINZ height points, NZTM 2000).
# usage: Rscript peaks.R HEADER > peaks.txt
args <- commandArgs(trailingOnly = TRUE)
data(nz_height, package = "spData")
h <- unclass(nz_height)
xy <- t(sapply(h$geometry, function(p) as.numeric(unclass(p))))

# Inverse transverse Mercator on GRS 80 (NZTM: 173 E, k0 0.9996, 1600000 E, 10000000 N).
nztm_to_lonlat <- function(e, n) {
  a <- 6378137; f <- 1 / 298.257222101; k0 <- 0.9996
  e2 <- f * (2 - f); ep2 <- e2 / (1 - e2)
  m <- (n - 10000000) / k0
  mu <- m / (a * (1 - e2 / 4 - 3 * e2^2 / 64 - 5 * e2^3 / 256))
  e1 <- (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2))
  phi1 <- mu + (3 * e1 / 2 - 27 * e1^3 / 32) * sin(2 * mu) +
    (21 * e1^2 / 16 - 55 * e1^4 / 32) * sin(4 * mu) +
    (151 * e1^3 / 96) * sin(6 * mu) + (1097 * e1^4 / 512) * sin(8 * mu)
  c1 <- ep2 * cos(phi1)^2; t1 <- tan(phi1)^2
  n1 <- a / sqrt(1 - e2 * sin(phi1)^2)
  r1 <- a * (1 - e2) / (1 - e2 * sin(phi1)^2)^1.5
  d <- (e - 1600000) / (n1 * k0)
  lat <- phi1 - (n1 * tan(phi1) / r1) * (d^2 / 2 -
    (5 + 3 * t1 + 10 * c1 - 4 * c1^2 - 9 * ep2) * d^4 / 24 +
    (61 + 90 * t1 + 298 * c1 + 45 * t1^2 - 252 * ep2 - 3 * c1^2) * d^6 / 720)
  lon <- (d - (1 + 2 * t1 + c1) * d^3 / 6 +
    (5 - 2 * c1 + 28 * t1 - 3 * c1^2 + 8 * ep2 + 24 * t1^2) * d^5 / 120) / cos(phi1)
  cbind(173 + lon * 180 / pi, lat * 180 / pi)
}
ll <- nztm_to_lonlat(xy[, 1], xy[, 2])

# nz_height has no names: well-known summits are named where a point of the same
# height (within 3 m) lies within 5 km of the summit's rough position.
known <- read.table(text = "
Aoraki/Mount Cook|3724|170.142|-43.595
Mount Tasman|3497|170.159|-43.566
Mount Dampier|3440|170.150|-43.585
Mount Vancouver|3309|170.150|-43.570
Malte Brun|3198|170.310|-43.570
Mount Sefton|3151|170.040|-43.680
Elie de Beaumont|3109|170.370|-43.480
La Perouse|3078|170.100|-43.625
Mount Aspiring/Tititea|3033|168.728|-44.384
Mount Ruapehu|2797|175.568|-39.281
Mount Earnslaw/Pikirakatahi|2830|168.400|-44.620
", sep = "|", col.names = c("name", "height", "lon", "lat"), stringsAsFactors = FALSE,
  encoding = "UTF-8")
names <- rep("", nrow(ll))
for (k in seq_len(nrow(known))) {
  dx <- (ll[, 1] - known$lon[k]) * 111320 * cos(known$lat[k] * pi / 180)
  dy <- (ll[, 2] - known$lat[k]) * 110950
  d <- sqrt(dx^2 + dy^2)
  ok <- which(abs(h$elevation - known$height[k]) <= 3 & d <= 5000 & names == "")
  if (length(ok)) names[ok[which.min(d[ok])]] <- known$name[k]
  else message("peaks.R: no point for ", known$name[k])
}

o <- order(-h$elevation, ll[, 1])
cat("# ", args[1], "\n", sep = "")
cat(sprintf("%.5f\t%.5f\t%d\t%s\n", ll[o, 1], ll[o, 2], as.integer(h$elevation[o]), names[o]),
  sep = "")
